/*
 * Carries the program from its arguments to the event loop: sign-in switches, environment flags,
 * start address and title, context, builder, run. The context is generated on a separate thread
 * and moved into the builder. The window is set up later, in the setup callback, and page commands
 * go to dispatch_command.
 */
#include "shell/shell_main.h"

#include <build_values.h>
#include <pthread.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/builder.h"
#include "app/fatal.h"
#include "context/app_context.h"
#include "context/asset_table.h"
#include "shell/dispatch_command.h"
#include "shell/locale_env.h"
#include "shell/setup_app.h"
#include "shell/start_address.h"
#include "signin/switches.h"

namespace shell {
namespace {

// The failure message below spells this size out, so the two must change together.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Carries the result back from the thread. It lives on the caller's stack, which is sound only
// because the caller joins the thread before it returns.
struct ContextJob {
  app::AppContext context;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  job->context = context::generate_context(std::make_shared<context::AssetTable>(context::embedded_asset_table()));
  return nullptr;
}

// The context is built on a thread of its own with a large stack, and waited for.
app::AppContext context_on_big_stack() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStack) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0)
    app::fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace

void set_env_flag(const char* name) {
  // A variable that is already set keeps its value, even "0" or an empty one, so the user can
  // override the flag.
  if (std::getenv(name) != nullptr) return;
  if (setenv(name, "1", 0) != 0) app::fatal(std::string("unable to set ") + name);
}

int shell_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // The sign-in switches examine the arguments first and end the process when one is present.
  run_signin_switches(args);

  // Both flags are set before the context thread starts, since setenv must not run while another
  // thread reads the environment, and before the builder brings up the web view that they are
  // meant for.
  set_env_flag("WEBKIT_DISABLE_DMABUF_RENDERER");
  set_env_flag("WEBKIT_DISABLE_COMPOSITING_MODE");

  const std::string panel_address(build_values::panel_address);
  std::string start_address = choose_start_address(args, panel_address);
  std::string title = localized_title();

  app::AppContext context = context_on_big_stack();

  app::AppBuilder builder;
  builder.invoke_handler([](app::CommandCall& call) { return dispatch_command(call); });
  // The callback owns both strings, so it does not depend on the locals of this function.
  builder.setup([title = std::move(title), start_address = std::move(start_address)](app::App& app) {
    return setup_app(app, title, start_address);
  });
  auto built = builder.build(std::move(context));
  if (!built) app::fatal("error while running ravlo desktop shell: " + built.error());
  return app::run(built.value());
}

}  // namespace shell
