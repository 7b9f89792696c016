// The main window's answer to the web view's permission requests: location, camera and microphone while
// it shows a page of the shell's own host; nothing else, ever, and never a prompt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace shell {

enum class PermissionKind { Geolocation, UserMedia, Other };

// current_address: what the web view shows at the moment of the request; own_host: the start address's
// host. Hosts are compared byte for byte as the URL parser gives them; scheme and port are not compared.
bool permission_allowed(PermissionKind kind, std::optional<std::string_view> current_address,
                        const std::optional<std::string>& own_host);

// The host of the start address, nothing when it does not parse or has none.
std::optional<std::string> own_host_of(std::string_view start_address);

// WebRTC and media streams on, when the web view has settings.
void enable_media_capture(WebKitWebView* view);

// Answers every "permission-request" of the view; the connection owns own_host.
void connect_permission_policy(WebKitWebView* view, std::optional<std::string> own_host);

}  // namespace shell
