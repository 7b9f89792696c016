// The command-line switches "--ravlo-signin-state" and "--ravlo-signout": they run before anything
// else of the program (no window, no toolkit, no display needed) and end the process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared_signin/context.h"
#include "shared_signin/credential_store.h"
#include "shared_signin/signout.h"

namespace shell {

enum class SigninSwitch { State, Signout };

// Exact whole-argument match anywhere in args (the program name included); the state switch wins.
std::optional<SigninSwitch> find_signin_switch(const std::vector<std::string>& args);

// What a switch prints (one line with its newline) and where, and the exit status.
struct SwitchOutcome {
  bool to_stderr = false;
  std::string line;
  int status = 0;
  bool operator==(const SwitchOutcome&) const = default;
};

SwitchOutcome state_outcome(const shared_signin::LoadOutcome& loaded);
SwitchOutcome signout_outcome(const shared_signin::Result<bool, shared_signin::SigninError>& result);

SwitchOutcome run_signin_switch(SigninSwitch which, shared_signin::SigninContext& context);

// Does nothing without a switch; with one, runs it, prints its line and ends the process.
void run_signin_switches(const std::vector<std::string>& args);

}  // namespace shell
