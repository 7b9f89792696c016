/*
 * Carries a command call from its JSON arguments to its single answer. The read functions look a
 * key up in the call's argument object and return either a typed value or an error text naming the
 * key and the command, ready for a resolver's reject. Copies of a resolver share one state, whose
 * flag lets the first answer reach the sink and drops later ones.
 */
#include "app/command.h"

#include <atomic>

namespace app {

struct Resolver::State {
  explicit State(Sink s) : sink(std::move(s)) {}
  // A call whose every holder let go without answering still gets its one answer.
  ~State() {
    // exchange returns the old flag, so this answers just when resolve and reject were not called
    // before the last holder let go.
    if (!done.exchange(true) && sink) sink(false, "command ended without an answer");
  }
  void answer(bool ok, nlohmann::json value) {
    // Testing and setting in one atomic step means that of two threads answering at once, one sees
    // false and calls the sink; the other's value is dropped.
    if (!done.exchange(true) && sink) sink(ok, std::move(value));
  }
  std::atomic<bool> done{false};
  Sink sink;
};

Resolver::Resolver(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Resolver::resolve(nlohmann::json value) const { state_->answer(true, std::move(value)); }
void Resolver::reject(nlohmann::json error) const { state_->answer(false, std::move(error)); }

std::string invalid_args_error(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string command_not_found_error(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

namespace {

const nlohmann::json* member(const CommandCall& call, std::string_view key) {
  // Arguments that are null, an array or a scalar count as having no keys, so a required key is
  // reported missing and an optional one reads as empty.
  if (!call.args.is_object()) return nullptr;
  auto it = call.args.find(key);
  return it == call.args.end() ? nullptr : &*it;
}

}  // namespace

// The view points into the string held in call.args, so it must not outlive the call or a change
// to that value. read_string_arg makes a copy for callers that keep the text.
Result<std::string_view> read_string_view_arg(const CommandCall& call, std::string_view key) {
  const auto* v = member(call, key);
  if (!v) return Error{invalid_args_error(call.name, key, "command " + call.name + " missing required key " + std::string(key))};
  if (!v->is_string()) return Error{invalid_args_error(call.name, key, "invalid type: expected a string")};
  return std::string_view(v->get_ref<const std::string&>());
}

Result<std::string> read_string_arg(const CommandCall& call, std::string_view key) {
  auto text = read_string_view_arg(call, key);
  if (!text) return Error{text.error()};
  return std::string(text.value());
}

Result<std::optional<std::string>> read_optional_string_arg(const CommandCall& call, std::string_view key) {
  const auto* v = member(call, key);
  // A missing key and an explicit null both give an empty optional; a value of another type is
  // still an error.
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return Error{invalid_args_error(call.name, key, "invalid type: expected a string")};
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<double>> read_optional_number_arg(const CommandCall& call, std::string_view key) {
  const auto* v = member(call, key);
  if (!v || v->is_null()) return std::optional<double>();
  // Accepts integers as well as fractions; an integer beyond 2^53 may be rounded when it becomes a
  // double.
  if (!v->is_number()) return Error{invalid_args_error(call.name, key, "invalid type: expected a number")};
  return std::optional<double>(v->get<double>());
}

}  // namespace app
