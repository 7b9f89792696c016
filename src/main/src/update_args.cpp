/*
 * Reads an optional count from a call's JSON arguments, where a missing key, null or arguments
 * that are no object mean no value.
 */
#include "shell/update_args.h"

namespace shell {

app::Result<std::optional<std::uint64_t>> read_optional_count_arg(const app::CommandCall& call, std::string_view key) {
  using Count = std::optional<std::uint64_t>;
  if (!call.args.is_object()) return Count();
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null()) return Count();
  if (it->is_number_unsigned()) return Count(it->get<std::uint64_t>());
  // A value built from a signed integer is stored as signed even when positive; -1 and 5.0 both
  // fall through to the error.
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return Count(std::uint64_t(it->get<std::int64_t>()));
  return app::Error{app::invalid_args_error(call.name, key, "invalid value: expected a non-negative integer")};
}

}  // namespace shell
