/*
 * Builds the WebKit context that the app's web views share: its storage folders, its cookie file,
 * the app's own URI scheme and the settings for the web-process extension. Requests on the scheme
 * are answered from the context's assets. The scheme handler and the extension signal both receive
 * a plain pointer to the core, which must therefore outlive their use.
 */
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core.h"

namespace app {
namespace {

// Matches the end of the key with case kept, so "/a.HTML" is served as application/octet-stream.
const char* media_type(std::string_view key) {
  static constexpr std::pair<std::string_view, const char*> types[] = {
      {".html", "text/html"},       {".htm", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"},  {".css", "text/css"},         {".json", "application/json"},
      {".svg", "image/svg+xml"},    {".png", "image/png"},        {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},     {".wasm", "application/wasm"}, {".txt", "text/plain"},
  };
  for (auto [ext, type] : types)
    if (key.size() >= ext.size() && key.substr(key.size() - ext.size()) == ext) return type;
  return "application/octet-stream";
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  const auto* core = static_cast<const AppCore*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string key = asset_key(path ? path : "");
  // With no asset source set, each request ends as not found.
  auto bytes = core->context.assets ? core->context.assets->lookup_asset(key) : std::nullopt;
  if (!bytes) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", key.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    // WebKit does not take the error over, so it is freed here.
    g_error_free(error);
    return;
  }
  auto size = gsize(bytes->size());
  // g_bytes_new copies the data, so the response does not depend on bytes, which goes away when
  // this function returns.
  GBytes* body = g_bytes_new(bytes->data(), size);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
  // The stream holds its own reference to the body.
  g_bytes_unref(body);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), gint64(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), media_type(key));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Runs when WebKit is about to start a web process, so it reads the core as it is then, not as it
// was when the signal was connected.
void initialize_web_extensions(WebKitWebContext* context, gpointer data) {
  const auto* core = static_cast<const AppCore*>(data);
  if (core->web_extensions_dir.empty()) {
    g_warning("web-process extension not found: pages get no global API");
    return;
  }
  webkit_web_context_set_web_extensions_directory(context, core->web_extensions_dir.c_str());
  const auto& ctx = core->context;
  // The extension directory is set by now; the scripts are passed along just when the global API
  // is enabled, has scripts and has an object name.
  if (!ctx.config.global_script_api || !ctx.global_api_scripts || ctx.config.global_api_object.empty()) return;
  GVariantBuilder scripts;
  g_variant_builder_init(&scripts, G_VARIANT_TYPE("as"));
  // The std::string supplies the terminating zero that a string view may lack, and the builder
  // copies the text before the temporary goes.
  for (auto script : *ctx.global_api_scripts) g_variant_builder_add(&scripts, "s", std::string(script).c_str());
  // The extension receives a pair: the object's name, then the array of scripts in order.
  // g_variant_new uses up the builder, so it needs no clearing.
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(sas)", ctx.config.global_api_object.c_str(), &scripts));
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(AppCore& core) {
  // Stored data lives where a Linux user expects it: the XDG data and cache folders, named after the app.
  const std::string& id = core.context.config.identifier;
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr));
  auto context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  // The path is built from data_dir, so that string can be freed only after this.
  gchar* cookies = g_build_filename(data_dir, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()), cookies,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  g_free(data_dir);
  g_free(cache_dir);

  const std::string& scheme = core.context.config.app_scheme;
  // Without a scheme, no asset handler is registered.
  if (!scheme.empty()) {
    // No destroy function is given, because the core is lent to the handler and not owned by it.
    webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_asset, &core, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    // Keeps WebKit from treating content on this scheme as insecure when a secure page includes
    // it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  }
  g_signal_connect(context.get(), "initialize-web-extensions", G_CALLBACK(initialize_web_extensions), &core);
  return context;
}

}  // namespace app
