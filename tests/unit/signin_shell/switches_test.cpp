#include "signin/switches.h"

#include <gtest/gtest.h>

namespace {

using shell::SigninSwitch;
using shared_signin::SigninError;

struct SwitchCase {
  std::vector<std::string> args;
  std::optional<SigninSwitch> expected;
};

TEST(FindSigninSwitch, ExactWholeArgumentsAnywhereStateWins) {
  const std::vector<SwitchCase> cases = {
      {{"ravlo-velquin"}, std::nullopt},
      {{"ravlo-velquin", "--ravlo-signout"}, SigninSwitch::Signout},
      {{"ravlo-velquin", "--ravlo-signin-state"}, SigninSwitch::State},
      {{"ravlo-velquin", "--ravlo-signout", "--ravlo-signin-state"}, SigninSwitch::State},
      {{"ravlo-velquin", "--ravlo-signin-state", "--ravlo-signout"}, SigninSwitch::State},
      {{"ravlo-velquin", "https://app.ravlo.io/x", "a", "--ravlo-signout"}, SigninSwitch::Signout},
      // The program name is scanned too.
      {{"--ravlo-signout"}, SigninSwitch::Signout},
      {{"--ravlo-signin-state", "x"}, SigninSwitch::State},
      // Look-alikes are no switches.
      {{"ravlo-velquin", "--ravlo-signout=1"}, std::nullopt},
      {{"ravlo-velquin", "--ravlo-signin-state=1"}, std::nullopt},
      {{"ravlo-velquin", "--RAVLO-SIGNOUT"}, std::nullopt},
      {{"ravlo-velquin", "--Ravlo-Signin-State"}, std::nullopt},
      {{"ravlo-velquin", " --ravlo-signout"}, std::nullopt},
      {{"ravlo-velquin", "--ravlo-signout "}, std::nullopt},
      {{"ravlo-velquin", "-ravlo-signout"}, std::nullopt},
      {{"ravlo-velquin", "--ravlo-signin"}, std::nullopt},
      {{"ravlo-velquin", std::string("--ravlo-signout\0", 16)}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(shell::find_signin_switch(c.args), c.expected) << shown;
  }
}

TEST(SwitchOutcome, StateLinesNeverFail) {
  shared_signin::SharedRecord record{1, "u_1", "abcdefghijklmnop", 5};
  EXPECT_EQ(shell::state_outcome(record), (shell::SwitchOutcome{false, "shared sign-in: signed in\n", 0}));
  EXPECT_EQ(shell::state_outcome(shared_signin::NoRecord{}),
            (shell::SwitchOutcome{false, "shared sign-in: signed out\n", 0}));
  // A keyring that cannot be read reads as signed out, and the error text is not shown.
  EXPECT_EQ(shell::state_outcome(shared_signin::StoreError{"the keyring is locked"}),
            (shell::SwitchOutcome{false, "shared sign-in: signed out\n", 0}));
}

TEST(SwitchOutcome, SignoutLinesAndStatuses) {
  using R = shared_signin::Result<bool, SigninError>;
  const std::vector<std::pair<R, shell::SwitchOutcome>> cases = {
      {R(true), {false, "shared sign-in: signed out (record removed)\n", 0}},
      {R(false), {false, "shared sign-in: signed out (no record)\n", 0}},
      {R(shared_signin::err(SigninError::busy())), {true, "shared sign-in: sign-out failed (busy)\n", 2}},
      {R(shared_signin::err(SigninError::no_vault())), {true, "shared sign-in: sign-out failed (no-vault)\n", 2}},
      {R(shared_signin::err(SigninError::refused())), {true, "shared sign-in: sign-out failed (refused)\n", 2}},
      {R(shared_signin::err(SigninError::text("unavailable"))),
       {true, "shared sign-in: sign-out failed (unavailable)\n", 2}},
  };
  for (const auto& [result, expected] : cases) EXPECT_EQ(shell::signout_outcome(result), expected) << expected.line;
}

}  // namespace
