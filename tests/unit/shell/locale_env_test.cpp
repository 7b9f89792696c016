#include <gtest/gtest.h>

#include <map>

#include "shell/locale_env.h"

namespace {

using Env = std::map<std::string, std::string>;

shell::EnvReader reader(const Env& env) {
  return [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

TEST(LocalizedTitle, FollowsTheMessagesLanguage) {
  const std::string fa(shell::kPersianTitle), en(shell::kEnglishTitle);
  struct Case {
    Env env;
    std::string expected;
  };
  const Case cases[] = {
      {{}, en},
      {{{"LANG", "fa_IR.UTF-8"}}, fa},
      {{{"LANG", "fa_IR.UTF-8"}, {"LANGUAGE", "en:fa"}}, en},
      {{{"LANGUAGE", "fa"}, {"LANG", "C.UTF-8"}}, en},
      {{{"LANGUAGE", "fa"}}, en},
      {{{"LC_ALL", "   "}, {"LC_MESSAGES", "fa_IR"}}, fa},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "fa_IR.UTF-8"}}, en},
      {{{"LANGUAGE", ":fa"}, {"LANG", "en_US.UTF-8"}}, fa},
      {{{"LANGUAGE", " : : "}, {"LANG", "fa_IR.UTF-8"}}, fa},
      {{{"LANG", "POSIX"}}, en},
      {{{"LANG", "C"}, {"LANGUAGE", "fa"}}, en},
      {{{"LANG", "Cx"}}, en},
      {{{"LC_MESSAGES", " fa_IR.UTF-8 "}}, fa},
      {{{"LANG", "pes_IR"}}, fa},
      {{{"LANG", "en_US"}, {"LANGUAGE", " prs "}}, fa},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (auto& [k, v] : c.env) trace += k + "=" + v + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(shell::localized_title(reader(c.env)), c.expected);
  }
}

TEST(BootLanguage, TwoLetterCodeFromTheFirstVariableThatGivesOne) {
  struct Case {
    Env env;
    std::string expected;
  };
  const Case cases[] = {
      {{{"LC_MESSAGES", "C.UTF-8"}, {"LANG", "fa_IR.UTF-8"}}, "fa"},
      {{{"LC_ALL", "fil_PH.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "en"},
      {{{"LC_ALL", "EN"}}, "en"},
      {{{"LC_ALL", "POSIX"}}, ""},
      {{}, ""},
      {{{"LANGUAGE", "fa"}}, ""},
      {{{"LANG", "de@euro"}}, "de"},
      {{{"LANG", "pt-BR"}}, "pt"},
      // The rule counts bytes: one lower-cased non-ASCII letter of two bytes is taken.
      {{{"LANG", "\xc3\x89"}}, "\xc3\xa9"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (auto& [k, v] : c.env) trace += k + "=" + v + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(shell::boot_language(reader(c.env)), c.expected);
  }
}

}  // namespace
