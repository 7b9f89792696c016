// The UI-process side of the command bridge. The caller's identity is what the web engine reports: the web
// view (hence the window label) that received the message, and the frame address and top-frame flag that
// the web-process extension read from the engine. Nothing the page sends is taken as identity.
#include <webkit2/webkit2.h>

#include "app/json_text.h"
#include "app/main_thread.h"
#include "core.h"

#if PLATFORM_HAS_ACCESS_CHECK
#include "access/check.h"
#include "access/page_origin.h"
#endif

namespace app {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string refusal(std::string_view command) {
#if PLATFORM_HAS_ACCESS_CHECK
  return acl::refusal_text(command);
#else
  return "Command " + std::string(command) + " not allowed by ACL";
#endif
}

// The reply goes back on the main thread, once, however many times and from wherever the resolver fires.
Resolver make_resolver(WebKitUserMessage* message) {
  auto held = GObjectPtr<WebKitUserMessage>::ref(message);
  return Resolver([held](bool ok, nlohmann::json value) {
    std::string json = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    post_to_main([held, ok, json = std::move(json)] {
      webkit_user_message_send_reply(held.get(),
                                     webkit_user_message_new("invoke", g_variant_new("(bs)", ok, json.c_str())));
    });
  });
}

// Whether the caller may run the command; the refusal text otherwise.
std::optional<std::string> judge(const AppCore& core, std::string_view command, const std::string& label,
                                 std::string_view frame_uri) {
#if PLATFORM_HAS_ACCESS_CHECK
  const auto& tables = core.context.access_control;
  if (!tables) return refusal(command);
  const std::string schemes[] = {core.context.config.app_scheme};
  std::optional<acl::PageOrigin> origin = acl::page_origin_of(frame_uri, schemes);
  if (!origin || !acl::check_command_access(*tables, command, label, label, *origin)) return refusal(command);
  return std::nullopt;
#else
  // Without the access check compiled in, nothing may pass.
  (void)core;
  (void)label;
  (void)frame_uri;
  return refusal(command);
#endif
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* impl = static_cast<WindowImpl*>(data);
  if (g_strcmp0(webkit_user_message_get_name(message), "invoke") != 0) return FALSE;
  GVariant* params = webkit_user_message_get_parameters(message);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sssb)"))) return FALSE;
  const char* command = nullptr;
  const char* args_json = nullptr;
  const char* frame_uri = nullptr;
  gboolean main_frame = FALSE;
  g_variant_get(params, "(&s&s&sb)", &command, &args_json, &frame_uri, &main_frame);

  auto core = impl->app.lock();
  std::shared_ptr<WindowImpl> self;
  if (core) {
    std::lock_guard lock(core->mu);
    auto it = core->windows.find(impl->label);
    if (it != core->windows.end() && it->second.get() == impl) self = it->second;
  }
  Resolver resolver = make_resolver(message);
  if (!self) {
    resolver.reject("the calling window is gone");
    return TRUE;
  }
  if (auto refused = judge(*core, command, self->label, frame_uri)) {
    resolver.reject(*refused);
    return TRUE;
  }
  auto args = parse_json_text(args_json);
  if (!args) {
    resolver.reject("invalid args for command " + std::string(command) + ": not JSON");
    return TRUE;
  }
  CommandCall call{command, std::move(*args), Window(self), App(core), resolver, main_frame != FALSE, frame_uri};
  std::string_view name(call.name);
  if (name.substr(0, kPluginPrefix.size()) == kPluginPrefix) {
    run_core_plugin(core, call);
    return TRUE;
  }
  if (!core->handler || !core->handler(call)) call.resolver.reject(command_not_found_error(call.name));
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WindowImpl*>(data)->listeners.clear();
}

}  // namespace

void attach_bridge(const std::shared_ptr<AppCore>&, const std::shared_ptr<WindowImpl>& window) {
  // The handlers borrow the window's state: it outlives its web view, which the window owns.
  g_signal_connect(window->webview, "user-message-received", G_CALLBACK(on_user_message), window.get());
  g_signal_connect(window->webview, "load-changed", G_CALLBACK(on_load_changed), window.get());
}

}  // namespace app
