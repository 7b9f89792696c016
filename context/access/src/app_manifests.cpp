// The application's own manifest and the "core" manifest gathering the core plugins' default sets.
#include "manifest_builder.h"

namespace context::detail {
namespace {

// The shell's commands, in byte order. The three "zefa_" commands have permissions but no handler.
constexpr std::string_view app_commands[] = {
    "ravlo_app_ready",    "ravlo_gate_open",     "ravlo_gate_show",          "ravlo_open_app_window",
    "ravlo_open_window",  "ravlo_signin_forget", "ravlo_signin_forget_here", "ravlo_signin_mint",
    "ravlo_signin_share", "ravlo_signin_state",  "ravlo_update_begin",       "ravlo_update_chunk",
    "ravlo_update_install", "ravlo_window_ctl",  "tts_available",            "tts_speak",
    "tts_stop",           "zefa_devtools",       "zefa_private_window",      "zefa_set_options"};

constexpr std::string_view core_default_set[] = {
    "core:path:default",  "core:event:default",     "core:window:default",
    "core:webview:default", "core:app:default",     "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default"};

}  // namespace

void add_app_manifests(acl::ManifestTable& table) {
  table.emplace(acl::app_manifest_key, command_manifest(app_commands, std::nullopt));
  table.emplace("core", set_only_manifest(core_default_set));
}

}  // namespace context::detail
