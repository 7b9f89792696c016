// Builds an application from its context, one command handler and one setup step, then runs it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "app/command.h"
#include "app/context.h"
#include "app/result.h"

namespace app {

// Reported to pages by the app plugin.
inline constexpr std::string_view framework_version = "1.0.0";

using SetupFn = std::function<Result<void>(App& app)>;

class AppBuilder {
 public:
  AppBuilder& invoke_handler(CommandHandler handler);
  AppBuilder& setup(SetupFn setup);
  // Fails when the toolkit cannot start (no display, for instance).
  Result<App> build(AppContext context);

 private:
  CommandHandler handler_;
  SetupFn setup_;
};

// Runs the event loop on the calling thread until the application exits; gives the exit status.
// A failing setup step is a fatal stop.
int run(App& app);

}  // namespace app
