// The installer's file name as the page gives it, cleaned, and the kind of installer it names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/result.h"

namespace shell {

enum class InstallerKind { Exe, Msi, AppImage, Deb };

// The last part after "/" or backslash, only ASCII letters, digits, ".", "_" and "-" kept, dots trimmed from both
// ends. May be empty.
std::string clean_installer_name(std::string_view filename);

// By the name's ending, compared without regard to ASCII case: ".exe", ".msi", ".appimage", ".deb".
std::optional<InstallerKind> installer_kind(std::string_view name);

struct InstallerName {
  std::string name;  // keeps the page's letter case
  InstallerKind kind;
};

// "bad installer name" when the cleaned name is empty or longer than 128 bytes, "unsupported installer kind" when
// its ending names no installer.
app::Result<InstallerName> check_installer_name(std::string_view filename);

}  // namespace shell
