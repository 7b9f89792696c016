// Cleaning of the installer's file name: what comes out is always a plain name in the allowed alphabet, cleaning it
// again changes nothing, and the accept/refuse answer agrees with the name and its ending.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/update_name.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view filename(reinterpret_cast<const char*>(data), size);
  std::string name = shell::clean_installer_name(filename);
  for (char c : name) check(allowed(c));
  check(name.empty() || (name.front() != '.' && name.back() != '.'));
  check(name.size() <= size);
  check(shell::clean_installer_name(name) == name);
  // Only the last part of a path counts.
  if (auto cut = filename.find_last_of("/\\"); cut != std::string_view::npos)
    check(shell::clean_installer_name(filename.substr(cut + 1)) == name);

  auto checked = shell::check_installer_name(filename);
  if (name.empty() || name.size() > 128) {
    check(!checked && checked.error() == "bad installer name");
  } else if (!shell::installer_kind(name)) {
    check(!checked && checked.error() == "unsupported installer kind");
  } else {
    check(checked && checked.value().name == name && checked.value().kind == *shell::installer_kind(name));
  }
  return 0;
}
