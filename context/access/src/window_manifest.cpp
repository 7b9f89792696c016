// The window plugin's manifest. Only its default set is granted, which holds no "set_" command:
// window control from pages goes through the shell's own command.
#include "manifest_builder.h"

namespace context::detail {
namespace {

// Lists the window plugin's 78 commands and the 28 allow permissions in its default set, and
// stores both as the manifest "core:window". Every command gets an allow and a deny permission,
// but only those named in the default set reach pages through the "core" grant. Adding a name to
// this array therefore defines its permissions without granting it.
constexpr std::string_view window_commands[] = {"activity_name", "available_monitors", "center", "close", "create", "current_monitor", "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"};

// Nearly all members read state, such as size, position, monitors or title;
// "allow-internal-toggle-maximize" is the one that changes a window. Commands such as "create",
// "close", "hide" and "start_dragging" stay out although their names lack the "set_" prefix.
// Granting one means adding its hyphenated identifier, for example "allow-start-dragging".
constexpr std::string_view window_default_set[] = {"allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position", "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized", "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable", "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor", "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme", "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier", "allow-internal-toggle-maximize"};

}  // namespace

void add_window_manifest(acl::ManifestTable& table) {
  // The key has to stay "core:window", since the "core" default set refers to
  // "core:window:default".
  table.emplace("core:window", command_manifest(window_commands, window_default_set));
}

}  // namespace context::detail
