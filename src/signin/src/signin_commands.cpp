// The page's sign-in commands. All but the plain forget answer only the application's own page;
// everything that blocks runs on the blocking pool.
#include <build_values.h>

#include <array>
#include <string>

#include "shared_signin/credential_store.h"
#include "shared_signin/enabled.h"
#include "shared_signin/log.h"
#include "shared_signin/marker.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/signout.h"
#include "shell/commands.h"
#include "shell/own_page.h"
#include "signin/blocking_job.h"
#include "signin/browsing_data.h"
#include "signin/jobs.h"
#include "signin/watcher.h"

namespace shell {
namespace {

using nlohmann::json;

const app::Error kNotOwnPage{"no"};

app::Result<json> answer(const JobResult& result) {
  if (!result) return app::Error{result.error()};
  return json(result.value());
}

app::Result<json> signin_state(app::CommandCall& call) {
  if (!is_own_page(call)) return kNotOwnPage;
  // With shared sign-in switched off the vault is not read at all. A missing record and a vault
  // error both come out as false.
  bool signed_in = shared_signin::shared_signin_enabled() &&
                   std::holds_alternative<shared_signin::SharedRecord>(
                       shared_signin::load_shared_record(shared_signin::vault_target()));
  return json{{"signed_in", signed_in}};
}

app::Result<json> signin_mint(app::CommandCall& call) {
  auto access = app::read_string_arg(call, "access");
  if (!access) return app::Error{access.error()};
  if (!is_own_page(call)) return kNotOwnPage;
  // Switched off is answered with false, not with an error, so the page can tell it from a job
  // that failed.
  if (!shared_signin::shared_signin_enabled()) return json(false);
  // The token is moved into the closure because mint_job takes a view: the text must live for as
  // long as the job runs.
  return answer(await_blocking(
      [dir = shared_signin::signin_dir(), token = std::move(access.value())] { return mint_job(dir, token); }));
}

// Same order of checks as signin_mint, but the input is a ticket already, so adopt_job goes
// straight to redeeming it.
app::Result<json> signin_share(app::CommandCall& call) {
  auto ticket = app::read_string_arg(call, "ticket");
  if (!ticket) return app::Error{ticket.error()};
  if (!is_own_page(call)) return kNotOwnPage;
  if (!shared_signin::shared_signin_enabled()) return json(false);
  return answer(await_blocking(
      [dir = shared_signin::signin_dir(), ticket = std::move(ticket.value())] { return adopt_job(dir, ticket); }));
}

// Unlike signin_forget_here, this neither holds an OwnSignout nor updates last_seen_signout, so
// the watcher can react to the marker and clear and reload the window.
app::Result<json> signin_forget(app::CommandCall&) {
  return answer(await_blocking([] { return shared_signin::forget_shared_record(); }));
}

// The marker this sign-out writes is ours: the watcher must not take it for news from elsewhere.
JobResult forget_as_own_signout() {
  // Has to outlive the store to last_seen_signout below. If it ended earlier, a watcher pass in
  // between would see a newer marker and clear and reload the window as if another app had signed
  // out.
  OwnSignout own;
  JobResult result = await_blocking([] { return shared_signin::forget_shared_record(); });
  // After a failure last_seen_signout keeps its old value, so a newer marker is still noticed once
  // `own` is gone.
  if (result) last_seen_signout.store(shared_signin::read_signed_out_at(shared_signin::signin_dir()));
  return result;
}

app::Result<json> signin_forget_here(app::CommandCall& call) {
  if (!is_own_page(call)) return kNotOwnPage;
  JobResult result = forget_as_own_signout();
  if (!result) return app::Error{result.error()};
  // Reached only when forgetting succeeded. Clearing comes before navigating so that the panel
  // does not load with the old cookies.
  shared_signin::signin_log("forget: this app clears its cookies now");
  (void)clear_browsing_data_and_wait(call.window);
  (void)call.window.navigate(std::string(build_values::panel_address));
  return json(result.value());
}

// The four commands that wait in await_blocking run as Task; only the state query runs AtOnce.
const std::array<CommandEntry, 5> kRows{{
    {"ravlo_signin_state", CommandRun::AtOnce, signin_state},
    {"ravlo_signin_mint", CommandRun::Task, signin_mint},
    {"ravlo_signin_share", CommandRun::Task, signin_share},
    {"ravlo_signin_forget", CommandRun::Task, signin_forget},
    {"ravlo_signin_forget_here", CommandRun::Task, signin_forget_here},
}};

}  // namespace

std::span<const CommandEntry> signin_commands() { return kRows; }

}  // namespace shell
