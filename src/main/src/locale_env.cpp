/*
 * Derives the window title and a two-letter language code from locale variables, which it gets
 * through a caller's reader. Both functions try LC_ALL, LC_MESSAGES and LANG in that order, but
 * with different rules. The title settles on the first value that is not blank and lets LANGUAGE
 * override it; the code ignores LANGUAGE and moves on until a value gives two bytes.
 */
#include "shell/locale_env.h"

#include <glib.h>

#include <cstdlib>
#include <shared_signin/url.h>

namespace shell {
namespace {

// Unicode white space at both ends, as a locale value may carry.
std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    const char* p = s.data();
    // This GLib call does not validate, so the text must be valid UTF-8 already; read_env_utf8
    // treats other values as unset.
    gunichar c = g_utf8_get_char(p);
    if (!g_unichar_isspace(c)) break;
    s.remove_prefix(std::size_t(g_utf8_next_char(p) - p));
  }
  while (!s.empty()) {
    const char* end = s.data() + s.size();
    const char* prev = g_utf8_find_prev_char(s.data(), end);
    if (!prev || !g_unichar_isspace(g_utf8_get_char(prev))) break;
    s.remove_suffix(std::size_t(end - prev));
  }
  return s;
}

bool is_c_locale(std::string_view locale) {
  return locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

}  // namespace

std::optional<std::string> read_env_utf8(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  return std::string(value);
}

std::string localized_title(const EnvReader& env) {
  auto language = env("LANGUAGE");
  // Kept outside the loop because locale is a view into it and is used after the loop.
  std::optional<std::string> locale_value;
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale_value = env(name);
    if (locale_value && !trim(*locale_value).empty()) {
      locale = trim(*locale_value);
      break;
    }
  }
  // Tested before LANGUAGE is looked at: LANG=C with LANGUAGE=fa still gives the English title.
  if (locale.empty() || is_c_locale(locale)) return std::string(kEnglishTitle);

  std::string_view chosen = locale;
  if (language && !trim(*language).empty()) {
    std::string_view rest = trim(*language);
    while (true) {
      // The first entry that is not blank wins, so ":fa:en" chooses "fa"; a list of nothing but
      // colons leaves the locale chosen.
      auto colon = rest.find(':');
      std::string_view piece = trim(rest.substr(0, colon));
      if (!piece.empty()) {
        chosen = piece;
        break;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return std::string(shared_signin::is_persian_locale(chosen) ? kPersianTitle : kEnglishTitle);
}

std::string boot_language(const EnvReader& env) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = env(name);
    if (!value) continue;
    std::string_view piece(*value);
    // "fa_IR.UTF-8" is cut to "fa", while "C.UTF-8" becomes "C", fails the length test and lets
    // the next variable be tried.
    piece = piece.substr(0, piece.find_first_of("_.-@"));
    gchar* lower = g_utf8_strdown(piece.data(), gssize(piece.size()));
    std::string code(lower);
    g_free(lower);
    if (code.size() == 2) return code;
  }
  return {};
}

}  // namespace shell
