#include "shell/update_name.h"

namespace shell {
namespace {

constexpr std::size_t kMaxName = 128;

bool kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

bool ends_with_folded(std::string_view name, std::string_view lower_suffix) {
  if (name.size() < lower_suffix.size()) return false;
  auto tail = name.substr(name.size() - lower_suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != lower_suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::string clean_installer_name(std::string_view filename) {
  if (auto cut = filename.find_last_of("/\\"); cut != std::string_view::npos) filename.remove_prefix(cut + 1);
  std::string name;
  name.reserve(filename.size());
  for (char c : filename)
    if (kept(c)) name.push_back(c);
  auto first = name.find_first_not_of('.');
  if (first == std::string::npos) return {};
  auto last = name.find_last_not_of('.');
  return name.substr(first, last - first + 1);
}

std::optional<InstallerKind> installer_kind(std::string_view name) {
  if (ends_with_folded(name, ".exe")) return InstallerKind::Exe;
  if (ends_with_folded(name, ".msi")) return InstallerKind::Msi;
  if (ends_with_folded(name, ".appimage")) return InstallerKind::AppImage;
  if (ends_with_folded(name, ".deb")) return InstallerKind::Deb;
  return std::nullopt;
}

app::Result<InstallerName> check_installer_name(std::string_view filename) {
  std::string name = clean_installer_name(filename);
  if (name.empty() || name.size() > kMaxName) return app::Error{"bad installer name"};
  auto kind = installer_kind(name);
  if (!kind) return app::Error{"unsupported installer kind"};
  return InstallerName{std::move(name), *kind};
}

}  // namespace shell
