/*
 * Answers two command-line switches, one that reports the shared sign-in and one that ends it.
 * run_signin_switches finds the switch, runs it on a fresh context, prints one line and exits;
 * without a switch it returns and the program carries on. The other functions only hand back
 * values, so printing and exiting stay in that one place.
 */
#include "signin/switches.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <variant>

namespace shell {
namespace {

constexpr std::string_view kStateSwitch = "--ravlo-signin-state";
constexpr std::string_view kSignoutSwitch = "--ravlo-signout";

// Compares whole arguments, so "--ravlo-signout=1" does not count as the switch.
bool has(const std::vector<std::string>& args, std::string_view name) {
  return std::find(args.begin(), args.end(), name) != args.end();
}

}  // namespace

std::optional<SigninSwitch> find_signin_switch(const std::vector<std::string>& args) {
  // The state switch is looked for first: given both, the program reports and signs nothing out.
  if (has(args, kStateSwitch)) return SigninSwitch::State;
  if (has(args, kSignoutSwitch)) return SigninSwitch::Signout;
  return std::nullopt;
}

SwitchOutcome state_outcome(const shared_signin::LoadOutcome& loaded) {
  // A keyring that cannot be read is as good as no sign-in for whoever asks.
  bool signed_in = std::holds_alternative<shared_signin::SharedRecord>(loaded);
  return {false, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out") + "\n", 0};
}

SwitchOutcome signout_outcome(const shared_signin::Result<bool, shared_signin::SigninError>& result) {
  // Only a failure goes to stderr with status 2; finding no record to remove still ends with 0.
  if (!result) return {true, "shared sign-in: sign-out failed (" + result.error().message() + ")\n", 2};
  return {false, std::string("shared sign-in: signed out (") + (result.value() ? "record removed" : "no record") + ")\n",
          0};
}

SwitchOutcome run_signin_switch(SigninSwitch which, shared_signin::SigninContext& context) {
  if (which == SigninSwitch::State) return state_outcome(shared_signin::load_shared_record(context));
  return signout_outcome(shared_signin::sign_out_everywhere(context));
}

void run_signin_switches(const std::vector<std::string>& args) {
  auto which = find_signin_switch(args);
  if (!which) return;
  auto context = shared_signin::signin_context();
  SwitchOutcome outcome = run_signin_switch(*which, context);
  std::FILE* stream = outcome.to_stderr ? stderr : stdout;
  std::fputs(outcome.line.c_str(), stream);
  std::fflush(stream);
  std::exit(outcome.status);
}

}  // namespace shell
