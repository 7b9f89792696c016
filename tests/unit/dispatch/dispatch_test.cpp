// The dispatcher's name table and the framework's argument reader that every command body uses.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command.h"
#include "shell/commands.h"
#include "shell/dispatch_command.h"

namespace {

using shell::CommandRun;

// Checks the table in both directions: no name is listed twice, the count matches, and each
// expected name is found with its way of running. Together these leave no room for an extra or a
// missing command, so adding one means adding a row here.
TEST(CommandTable, TheSeventeenCommandsAndHowEachRuns) {
  const std::vector<std::pair<std::string, CommandRun>> expected = {
      {"tts_stop", CommandRun::AtOnce},
      {"tts_speak", CommandRun::AtOnce},
      {"tts_available", CommandRun::AtOnce},
      {"ravlo_gate_open", CommandRun::AtOnce},
      {"ravlo_gate_show", CommandRun::AtOnce},
      {"ravlo_app_ready", CommandRun::AtOnce},
      {"ravlo_window_ctl", CommandRun::Task},
      {"ravlo_open_window", CommandRun::Task},
      {"ravlo_open_app_window", CommandRun::AtOnce},
      {"ravlo_update_begin", CommandRun::AtOnce},
      {"ravlo_update_chunk", CommandRun::AtOnce},
      {"ravlo_update_install", CommandRun::AtOnce},
      {"ravlo_signin_state", CommandRun::AtOnce},
      {"ravlo_signin_mint", CommandRun::Task},
      {"ravlo_signin_share", CommandRun::Task},
      {"ravlo_signin_forget", CommandRun::Task},
      {"ravlo_signin_forget_here", CommandRun::Task},
  };
  std::set<std::string> names;
  for (const shell::CommandEntry& e : shell::command_table()) {
    // insert reports false in its second member when the name is already in the set, which is how
    // a duplicate shows.
    EXPECT_TRUE(names.insert(std::string(e.name)).second) << "listed twice: " << e.name;
    EXPECT_NE(e.body, nullptr) << e.name;
  }
  // Counts distinct names, so the lookups below prove that both lists hold the same commands.
  EXPECT_EQ(names.size(), expected.size());
  for (const auto& [name, run] : expected) {
    const shell::CommandEntry* entry = shell::find_command(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, name);
    EXPECT_EQ(entry->run, run) << name;
  }
}

// Names are compared byte for byte: no case folding, trimming or prefix match.
TEST(CommandTable, NearMissesAndGrantedNamesWithoutHandlerAreNotTheShells) {
  // The last entry is given an explicit length of 9, the eight letters plus a zero byte. Without
  // the length the string would end at the zero and equal the real name.
  const std::string names[] = {"TTS_STOP", "tts_stop ", " tts_stop", "tts_sto", "tts_stopp", "ravlo_window",
                               "zefa_devtools", "zefa_private_window", "zefa_set_options", "plugin:app|version", "",
                               std::string("tts_stop\0", 9)};
  for (const std::string& name : names) {
    EXPECT_EQ(shell::find_command(name), nullptr) << name;
  }
}

// A name the shell does not know is handed back unanswered, for the framework's own answer.
TEST(DispatchCommand, UnknownNameIsLeftToTheFramework) {
  // Records each answer that gets through, so the test can tell no answer, one answer and two
  // answers apart.
  std::vector<std::pair<bool, nlohmann::json>> answers;
  app::Resolver resolver([&](bool ok, nlohmann::json value) { answers.emplace_back(ok, std::move(value)); });
  app::CommandCall call{"zefa_devtools", nlohmann::json::object(), app::Window(nullptr), app::App(nullptr), resolver};
  // False means the call was not taken. The resolver must still be unused at this point, because
  // the first answer is the one that counts and it belongs to the caller.
  EXPECT_FALSE(shell::dispatch_command(call));
  EXPECT_TRUE(answers.empty());
  call.resolver.reject(app::command_not_found_error(call.name));
  call.resolver.resolve(nullptr);  // a second answer is dropped
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].second, "command zefa_devtools not found");
}

// Runs small bodies directly through run_command_body, without the name table. Whichever way a
// body ends, by value, by error or by exception, the caller must get exactly one answer.
TEST(DispatchCommand, ABodyAnswersItsResultItsErrorOrWhatItThrew) {
  struct Row {
    shell::CommandBody body;
    bool ok;
    // Null marks a row where only the "tts_speak: " prefix is checked, since the rest is the text
    // of the JSON library's exception.
    nlohmann::json answer;
  };
  // An error returned by a body is passed on unchanged, while a thrown one gets the command name
  // in front. Reading a missing key throws a standard exception that has a text. Throwing 1
  // carries none, so the fixed word "failed" is expected.
  const Row rows[] = {
      {[](app::CommandCall&) -> app::Result<nlohmann::json> { return nlohmann::json(7); }, true, 7},
      {[](app::CommandCall&) -> app::Result<nlohmann::json> { return app::Error{"no tts backend"}; }, false,
       "no tts backend"},
      {[](app::CommandCall& c) -> app::Result<nlohmann::json> { return c.args.at("missing"); }, false, nullptr},
      {[](app::CommandCall&) -> app::Result<nlohmann::json> { throw 1; }, false, "tts_speak: failed"},
  };
  for (const Row& r : rows) {
    std::vector<std::pair<bool, nlohmann::json>> answers;
    app::Resolver resolver([&](bool ok, nlohmann::json value) { answers.emplace_back(ok, std::move(value)); });
    app::CommandCall call{"tts_speak", nlohmann::json::object(), app::Window(nullptr), app::App(nullptr), resolver};
    shell::run_command_body(call, r.body);
    // Stops the test when there is no answer, as answers[0] is read next.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, r.ok);
    if (r.answer.is_null())
      EXPECT_EQ(answers[0].second.get<std::string>().rfind("tts_speak: ", 0), 0u) << answers[0].second;
    else
      EXPECT_EQ(answers[0].second, r.answer);
  }
}

// The resolver ignores what it is given, because the readers hand back their result and the tests
// look only at that.
app::CommandCall call_with(nlohmann::json args) {
  return {"ravlo_window_ctl", std::move(args), app::Window(nullptr), app::App(nullptr),
          app::Resolver([](bool, nlohmann::json) {})};
}

// Gives an empty text for a success. The prefix checks that use it then fail, because an empty
// text does not start with the prefix.
std::string error_of(const auto& result) { return result ? std::string() : result.error(); }

// Runs both readers on the same arguments. They differ only for a missing or null value, which is
// an error for the required reader and absent for the optional one. A value of another type is an
// error for both, and an empty string is a valid value for both.
TEST(ArgumentReader, MissingNullAndWrongType) {
  const std::string prefix = "invalid args `op` for command `ravlo_window_ctl`: ";
  using Text = std::optional<std::string>;
  // A successful read that found nothing, as opposed to std::nullopt in the optional column, which
  // stands for an error.
  const Text absent;
  struct Row {
    nlohmann::json args;
    std::optional<std::string> required;  // the value, or nothing for an error
    std::optional<Text> optional;         // the value (absent included), or nothing for an error
  };
  const Row rows[] = {
      {{{"op", "maximize"}}, "maximize", Text("maximize")},
      {{{"op", ""}}, "", Text("")},
      {nlohmann::json::object(), std::nullopt, absent},
      {{{"op", nullptr}}, std::nullopt, absent},
      {{{"op", 3}}, std::nullopt, std::nullopt},
      {{{"op", true}}, std::nullopt, std::nullopt},
      {{{"op", {"maximize"}}}, std::nullopt, std::nullopt},
      {{{"other", "maximize"}}, std::nullopt, absent},
      {nlohmann::json::array({"maximize"}), std::nullopt, absent},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args.dump());
    auto call = call_with(r.args);
    auto required = app::read_string_arg(call, "op");
    if (r.required) {
      ASSERT_TRUE(required);
      EXPECT_EQ(required.value(), *r.required);
    } else {
      // rfind with position 0 can match only at the start, so this asks whether the message begins
      // with the prefix. The wording after it is left open.
      EXPECT_EQ(error_of(required).rfind(prefix, 0), 0u) << error_of(required);
    }
    auto optional = app::read_optional_string_arg(call, "op");
    if (r.optional) {
      ASSERT_TRUE(optional);
      EXPECT_EQ(optional.value(), *r.optional);
    } else {
      EXPECT_EQ(error_of(optional).rfind(prefix, 0), 0u) << error_of(optional);
    }
  }
}

// Whole, negative, fractional and very large numbers are all read as double. A numeric string such
// as "800" is not converted and gives an error, as do a boolean and an object.
TEST(ArgumentReader, OptionalNumbersTakeAnyJsonNumber) {
  struct Row {
    nlohmann::json width;
    // Three outcomes in one field: outer empty is an error, inner empty is a null width, and
    // otherwise the number is expected.
    std::optional<std::optional<double>> expected;  // outer nothing: an error
  };
  // The largest unsigned 64-bit value has no exact double, so it is expected as the nearest one,
  // 1.8446744073709552e19.
  const Row rows[] = {
      {800, std::optional<double>(800)},       {-3, std::optional<double>(-3)},
      {12.5, std::optional<double>(12.5)},     {18446744073709551615u, std::optional<double>(1.8446744073709552e19)},
      {nullptr, std::optional<double>()},      {"800", std::nullopt},
      {true, std::nullopt},                    {nlohmann::json::object(), std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.width.dump());
    auto got = app::read_optional_number_arg(call_with({{"op", "x"}, {"width", r.width}}), "width");
    if (!r.expected) {
      EXPECT_EQ(error_of(got).rfind("invalid args `width` for command `ravlo_window_ctl`: ", 0), 0u);
      continue;
    }
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got.value(), *r.expected);
  }
  // A missing key is a success without a value, the same outcome as the null row above.
  auto absent = app::read_optional_number_arg(call_with({{"op", "x"}}), "width");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent.value().has_value());
}

}  // namespace
