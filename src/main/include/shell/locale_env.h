// The language the user's environment asks for: the window title and the page's boot language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Reads one environment variable; nothing when it is unset or not valid UTF-8.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> read_env_utf8(const char* name);

inline constexpr std::string_view kPersianTitle = "\u0648\u0644\u06a9\u06cc\u0646";
inline constexpr std::string_view kEnglishTitle = "Velquin";

// Persian for a user whose messages language is Persian, English otherwise, as gettext would pick it.
std::string localized_title(const EnvReader& env = read_env_utf8);

// A two-letter lower-case language code from LC_ALL, LC_MESSAGES or LANG, or empty.
std::string boot_language(const EnvReader& env = read_env_utf8);

}  // namespace shell
