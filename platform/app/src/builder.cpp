#include "app/builder.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "app/fatal.h"
#include "app/main_thread.h"
#include "core.h"

namespace app {
namespace {

// The web-process extension sits beside the program in a build tree, or in the private library
// directory of an installed one.
std::string find_web_extensions_dir(const std::string& identifier) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  auto dir = exe.parent_path();
  for (auto candidate : {dir / "webext", dir.parent_path() / "lib" / identifier}) {
    if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
  }
  return {};
}

void on_activate(GApplication*, gpointer data) {
  auto core = *static_cast<std::shared_ptr<AppCore>*>(data);
  App app(core);
  // Keep the loop alive while setup runs, so that it may open windows after blocking work.
  g_application_hold(G_APPLICATION(core->gtk_app.get()));
  if (core->setup) {
    auto result = core->setup(app);
    if (!result) fatal("error while running setup: " + result.error());
  }
  g_application_release(G_APPLICATION(core->gtk_app.get()));
}

void release_core(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<AppCore>*>(data); }

}  // namespace

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupFn setup) {
  setup_ = std::move(setup);
  return *this;
}

Result<App> AppBuilder::build(AppContext context) {
  claim_main_thread();
  // The window class (and so the desktop entry's StartupWMClass) follows the program's name.
  if (!g_get_prgname()) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) g_set_prgname(exe.filename().c_str());
  }
  if (!gtk_init_check(nullptr, nullptr)) return Error{"failed to initialize GTK (no display?)"};
  auto core = std::make_shared<AppCore>();
  core->context = std::move(context);
  core->handler = std::move(handler_);
  core->setup = std::move(setup_);
  const auto& config = core->context.config;
  if (auto name = config.product_name) g_set_application_name(name->c_str());
  core->gtk_app = GObjectPtr<GtkApplication>::adopt(gtk_application_new(
      config.gtk_application_id ? config.identifier.c_str() : nullptr, G_APPLICATION_DEFAULT_FLAGS));
  core->web_extensions_dir = find_web_extensions_dir(config.identifier);
  core->web_context = create_web_context(*core);
  g_signal_connect_data(core->gtk_app.get(), "activate", G_CALLBACK(on_activate), new std::shared_ptr<AppCore>(core),
                        release_core, GConnectFlags(0));
  return App(core);
}

int run(App& app) {
  auto& core = *app.core();
  int status = g_application_run(G_APPLICATION(core.gtk_app.get()), 0, nullptr);
  return status != 0 ? status : core.exit_status;
}

}  // namespace app
