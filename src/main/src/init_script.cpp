/*
 * Builds the script text for the main window: two globals set to string literals, then the bridge
 * script. Both values pass through quoted_literal, which walks the text one UTF-8 character at a
 * time and writes either the character or an escape. Quotes, backslashes and line breaks in a
 * value therefore cannot end the literal early.
 */
#include "shell/init_script.h"

#include <glib.h>

#include <cstdio>

namespace shell {
namespace {

void append_escape(std::string& out, gunichar c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", unsigned(c));
  out += buf;
}

bool printable(gunichar c) {
  if (c == ' ') return true;
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string quoted_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Zero is picked out by hand, since GLib reports a zero byte within the given length as -2,
    // like a cut sequence.
    gunichar c = *p == '\0' ? 0 : g_utf8_get_char_validated(p, end - p);
    if (c == gunichar(-1) || c == gunichar(-2)) {
      // A script is UTF-8: a stray byte becomes the replacement character.
      append_escape(out, 0xFFFD);
      // One byte at a time: a text ending in the cut sequence E2 82 yields two replacement
      // escapes.
      ++p;
      continue;
    }
    const char* next = c == 0 ? p + 1 : g_utf8_next_char(p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0:
        // "\0" before a digit would read as an octal escape, which strict code rejects.
        if (next < end && *next >= '0' && *next <= '9')
          append_escape(out, 0);
        else
          out += "\\0";
        break;
      default:
        if (printable(c))
          out.append(p, next);
        else
          append_escape(out, c);
    }
    p = next;
  }
  out += '"';
  return out;
}

std::string main_window_script(std::string_view start_address, std::string_view boot_language,
                               std::string_view bridge_script) {
  std::string script = "window.__RV_PANEL_URL=" + quoted_literal(start_address) +
                       ";\nwindow.__RV_BOOT_LANG=" + quoted_literal(boot_language) + ";\n";
  // Appended unquoted because it is code, and last so that both globals are set when it runs.
  script += bridge_script;
  return script;
}

}  // namespace shell
