/*
 * Answers WebKit's permission requests for a web view without asking the user.
 * connect_permission_policy attaches a handler that carries its own copy of the allowed host; for
 * each request the handler reads the view's current address and lets permission_allowed decide.
 * Geolocation and user media are granted on that host, and everything else is denied.
 */
#include "shell/permission_policy.h"

#include <webkit2/webkit2.h>

#include <url/url.h>

namespace shell {
namespace {

PermissionKind kind_of(WebKitPermissionRequest* request) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(request, webkit_geolocation_permission_request_get_type()))
    return PermissionKind::Geolocation;
  if (G_TYPE_CHECK_INSTANCE_TYPE(request, webkit_user_media_permission_request_get_type()))
    return PermissionKind::UserMedia;
  // Request types not tested above end up here and are denied on every page.
  return PermissionKind::Other;
}

gboolean decide_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& own_host = *static_cast<const std::optional<std::string>*>(data);
  // Read anew for each request, so a view that has moved to another host no longer gets grants; a
  // null address leaves current empty, which denies.
  const char* uri = webkit_web_view_get_uri(view);
  std::optional<std::string_view> current;
  if (uri) current = uri;
  if (permission_allowed(kind_of(request), current, own_host))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  // Handled either way: WebKit must neither prompt nor apply a default of its own.
  return TRUE;
}

// GLib calls this when the handler's closure is finalized, which ends the life of the copy made in
// connect_permission_policy.
void free_host(gpointer data, GClosure*) { delete static_cast<std::optional<std::string>*>(data); }

}  // namespace

bool permission_allowed(PermissionKind kind, std::optional<std::string_view> current_address,
                        const std::optional<std::string>& own_host) {
  if (!current_address) return false;
  auto current = url::parse(*current_address);
  if (!current || !current->has_host()) return false;
  // Without an own host nothing is granted, whatever the page.
  if (!own_host || current->hostname() != *own_host) return false;
  return kind == PermissionKind::Geolocation || kind == PermissionKind::UserMedia;
}

std::optional<std::string> own_host_of(std::string_view start_address) {
  auto parsed = url::parse(start_address);
  if (!parsed || !parsed->has_host()) return std::nullopt;
  return std::string(parsed->hostname());
}

void enable_media_capture(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (!settings) return;
  // These settings only make capture available to pages; whether a page may use it is still
  // decided per request.
  webkit_settings_set_enable_webrtc(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
}

void connect_permission_policy(WebKitWebView* view, std::optional<std::string> own_host) {
  // The host goes on the heap because the handler runs long after this call has returned.
  g_signal_connect_data(view, "permission-request", G_CALLBACK(decide_permission_request),
                        new std::optional<std::string>(std::move(own_host)), free_host, GConnectFlags(0));
}

}  // namespace shell
