#include <gtest/gtest.h>

#include "shell/init_script.h"

namespace {

TEST(QuotedLiteral, EscapesWhatWouldBreakTheLiteral) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14",
       "\"https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("x\0y", 3), "\"x\\0y\""},
      {std::string("\0" "1", 2), "\"\\u{0}1\""},
      {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
      {"\xe2\x80\xa8", "\"\\u{2028}\""},
      {"\xd9\x88\xd9\x84", "\"\xd9\x88\xd9\x84\""},
      {"</script>", "\"</script>\""},
      {"\xff", "\"\\u{fffd}\""},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::quoted_literal(c.in), c.out);
}

TEST(MainWindowScript, StartValuesThenTheBridge) {
  EXPECT_EQ(shell::main_window_script("https://app.ravlo.io/x", "", "BRIDGE();"),
            "window.__RV_PANEL_URL=\"https://app.ravlo.io/x\";\nwindow.__RV_BOOT_LANG=\"\";\nBRIDGE();");
  EXPECT_EQ(shell::main_window_script("u", "fa", ""), "window.__RV_PANEL_URL=\"u\";\nwindow.__RV_BOOT_LANG=\"fa\";\n");
}

}  // namespace
