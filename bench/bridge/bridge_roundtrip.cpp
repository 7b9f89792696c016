// The round trip of a command as a page feels it, through the framework's bridge (web-process extension,
// access check, dispatcher), against the floor WebKit offers: a bare script message with reply to a
// handler that answers at once. Both pages show the panel address from the fake platform, in one process,
// and take turns, so that load and clock changes touch both alike.
//
// A page awaits each answer before the next call. The UI process notes when each call arrives; the time
// between two arrivals is one whole round trip (UI -> web process -> page -> next call -> UI), measured with
// the monotonic clock rather than the page's coarse one. Figures: p50 and p99 per command, ours and bare.
// Run inside tests/harness/e2e-run (X server, fake platform). Prints JSON lines for bench/run_all.py and a
// table on standard error; it fails only when a call does not answer as expected, never on a time.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <build_values.h>
#include <nlohmann/json.hpp>

#include "app/builder.h"
#include "app/gobject_ptr.h"
#include "context/app_context.h"
#include "context/asset_table.h"
#include "shell/dispatch_command.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Command {
  std::string name;
  nlohmann::json bare_answer;  // what the bare handler replies, the same value the command gives
};

struct Samples {
  std::vector<double> ours_us, bare_us;
};

struct Bench {
  int calls = 3000;
  int rounds = 4;
  std::vector<Command> commands;
  std::vector<Samples> samples;

  std::unique_ptr<app::App> app;
  WebKitWebView* ours = nullptr;
  WebKitWebView* bare = nullptr;
  int loaded = 0;

  // The batch running now: arrivals of its calls in the UI process.
  std::vector<Clock::time_point>* arrivals = nullptr;
  std::vector<Clock::time_point> batch;
  std::size_t step = 0;
  int status = 0;
};

void note_arrival(Bench& b) {
  if (b.arrivals) b.arrivals->push_back(Clock::now());
}

// Every message from our page reaches the bridge's own handler; the hook only notes when it came.
gboolean on_user_message_hook(GSignalInvocationHint*, guint n, const GValue* params, gpointer data) {
  auto* b = static_cast<Bench*>(data);
  if (n > 0 && g_value_get_object(&params[0]) == b->ours) note_arrival(*b);
  return TRUE;
}

gboolean on_bare_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* b = static_cast<Bench*>(data);
  note_arrival(*b);
  JSCContext* context = jsc_value_get_context(value);
  g_autofree char* cmd = jsc_value_to_string(value);
  JSCValue* answer = nullptr;
  for (const Command& c : b->commands) {
    if (c.name != cmd) continue;
    answer = c.bare_answer.is_boolean() ? jsc_value_new_boolean(context, c.bare_answer.get<bool>())
                                        : jsc_value_new_string(context, c.bare_answer.get<std::string>().c_str());
  }
  if (!answer) answer = jsc_value_new_null(context);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

constexpr const char* kOursLoop = R"(
  const api = window.__RAVLO_SHELL__;
  let first, bad = 0;
  for (let i = 0; i < n; i++) {
    const v = await api.invoke(cmd, {});
    if (i === 0) first = v; else if (v !== first) bad++;
  }
  return JSON.stringify({first: first, bad: bad});
)";

constexpr const char* kBareLoop = R"(
  const handler = window.webkit.messageHandlers.bench;
  let first, bad = 0;
  for (let i = 0; i < n; i++) {
    const v = await handler.postMessage(cmd);
    if (i === 0) first = v; else if (v !== first) bad++;
  }
  return JSON.stringify({first: first, bad: bad});
)";

void next_step(Bench& b);

void fail(Bench& b, const std::string& why) {
  std::fprintf(stderr, "bridge round trip: %s\n", why.c_str());
  b.status = 1;
  b.app->exit(1);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

void report(Bench& b) {
  std::fprintf(stderr, "%-22s %6s %10s %10s %7s\n", "command", "", "ours us", "bare us", "ratio");
  for (std::size_t i = 0; i < b.commands.size(); ++i) {
    for (auto [label, p] : {std::pair{"p50", 0.5}, std::pair{"p99", 0.99}}) {
      double ours = percentile(b.samples[i].ours_us, p);
      double bare = percentile(b.samples[i].bare_us, p);
      std::fprintf(stderr, "%-22s %6s %10.1f %10.1f %7.2f\n", b.commands[i].name.c_str(), label, ours, bare,
                   bare > 0 ? ours / bare : 0.0);
      nlohmann::json row = {{"figure", "bridge round trip " + b.commands[i].name + " " + label},
                            {"unit", "us"},
                            {"ours", ours},
                            {"baseline", bare},
                            {"goal", 1.2},
                            {"samples", b.samples[i].ours_us.size()}};
      std::printf("%s\n", row.dump().c_str());
    }
  }
  std::fflush(stdout);
}

void on_batch_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto& b = *static_cast<Bench*>(data);
  const bool is_ours = WEBKIT_WEB_VIEW(source) == b.ours;
  const std::size_t cmd = (b.step / 2) % b.commands.size();
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  b.arrivals = nullptr;
  if (!value) {
    std::string why = error ? error->message : "no result";
    if (error) g_error_free(error);
    return fail(b, (is_ours ? "framework page: " : "bare page: ") + b.commands[cmd].name + ": " + why);
  }
  g_autofree char* text = jsc_value_to_string(value);
  g_object_unref(value);
  auto outcome = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json expected = b.commands[cmd].bare_answer;
  if (!outcome.is_object() || outcome.value("bad", -1) != 0 || outcome["first"] != expected) {
    return fail(b, (is_ours ? "framework page: " : "bare page: ") + b.commands[cmd].name + " answered " + text +
                       ", expected " + expected.dump());
  }
  auto& out = is_ours ? b.samples[cmd].ours_us : b.samples[cmd].bare_us;
  // The first call of a batch has no previous arrival; each later gap is one round trip.
  for (std::size_t i = 1; i < b.batch.size(); ++i) {
    out.push_back(std::chrono::duration<double, std::micro>(b.batch[i] - b.batch[i - 1]).count());
  }
  ++b.step;
  next_step(b);
}

// Steps alternate ours and bare for each command, round after round.
void next_step(Bench& b) {
  const std::size_t per_round = 2 * b.commands.size();
  if (b.step >= per_round * static_cast<std::size_t>(b.rounds)) {
    report(b);
    b.app->exit(0);
    return;
  }
  const std::size_t cmd = (b.step / 2) % b.commands.size();
  const bool is_ours = b.step % 2 == 0;
  b.batch.clear();
  b.batch.reserve(static_cast<std::size_t>(b.calls));
  b.arrivals = &b.batch;
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "n", "i", b.calls);
  g_variant_dict_insert(&args, "cmd", "s", b.commands[cmd].name.c_str());
  const char* body = is_ours ? kOursLoop : kBareLoop;
  webkit_web_view_call_async_javascript_function(is_ours ? b.ours : b.bare, body, -1, g_variant_dict_end(&args),
                                                 nullptr, nullptr, nullptr, on_batch_done, &b);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& b = *static_cast<Bench*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (++b.loaded == 2) next_step(b);
}

void on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  fail(*static_cast<Bench*>(data), std::string("cannot load ") + uri + ": " + error->message +
                                       " (run inside tests/harness/e2e-run)");
}

WebKitWebView* bare_view(Bench& b) {
  auto context = app::GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
  auto ucm = app::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm.get(), "bench", nullptr);
  g_signal_connect(ucm.get(), "script-message-with-reply-received::bench", G_CALLBACK(on_bare_message), &b);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager", ucm.get(), nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &b);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &b);
  webkit_web_view_load_uri(view, build_values::panel_address);
  gtk_widget_show_all(window);
  return view;
}

app::Result<void> setup(app::App& application, Bench& b) {
  app::WindowOptions options;
  options.label = "main";
  options.url = app::WindowUrl::external(build_values::panel_address);
  options.title = "bridge round trip";
  options.width = 640;
  options.height = 480;
  auto window = application.build_window(std::move(options));
  if (!window) return app::Error{window.error()};
  auto attached = window.value().with_webview([&b](WebKitWebView* view) {
    b.ours = view;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &b);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &b);
  });
  if (!attached) return attached;
  g_signal_add_emission_hook(g_signal_lookup("user-message-received", WEBKIT_TYPE_WEB_VIEW), 0, on_user_message_hook,
                             &b, nullptr);
  b.bare = bare_view(b);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Bench b;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--calls") == 0) b.calls = std::max(2, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--rounds") == 0) b.rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  b.commands = {{"plugin:app|version", std::string(context::kConfigVersion)}, {"tts_available", true}};
  b.samples.resize(b.commands.size());

  app::AppBuilder builder;
  builder.invoke_handler([](app::CommandCall& call) { return shell::dispatch_command(call); });
  builder.setup([&b](app::App& application) { return setup(application, b); });
  auto built = builder.build(
      context::generate_context(std::make_shared<context::AssetTable>(context::embedded_asset_table())));
  if (!built) {
    std::fprintf(stderr, "bridge round trip: %s\n", built.error().c_str());
    return 77;
  }
  b.app = std::make_unique<app::App>(built.value());
  int status = app::run(*b.app);
  return b.status != 0 ? b.status : status;
}
