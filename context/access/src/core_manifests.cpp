// The manifests of the framework's core plugins other than the window plugin.
// Commands in byte order; default-set members in the order the plugin offers them.
#include "manifest_builder.h"

namespace context::detail {
namespace {

// Holds the command names and default sets of eight core plugins and adds one manifest for each to
// the table. Every plugin has a pair of arrays: the first yields an allow and a deny permission
// per command, the second names the permissions that the plugin's default set grants. The
// application's grant reaches these sets through the default set of "core", so a command listed
// only in the first array has permissions but is not granted that way.
constexpr std::string_view app_commands[] = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers", "identifier",
    "morva_version", "name", "register_listener", "remove_data_store", "remove_listener", "set_app_theme",
    "set_dock_visibility", "supports_multiple_windows", "version"};
// Grants eight of the fifteen commands. Hiding or showing the app, the default window icon, the
// data store commands, the theme and the dock visibility stay out.
constexpr std::string_view app_default_set[] = {
    "allow-version", "allow-name", "allow-morva-version", "allow-identifier", "allow-bundle-type",
    "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"};

constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
// Members are permission identifiers, not command names: the command "emit_to" appears as
// "allow-emit-to", with hyphens for underscores. All four event commands are granted.
constexpr std::string_view event_default_set[] = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};

constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view image_default_set[] = {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba",
                                                  "allow-size"};

constexpr std::string_view menu_commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
    "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
    "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"};
// Covers all 22 menu commands, so a command added above needs its own "allow-" entry here to be
// granted too.
constexpr std::string_view menu_default_set[] = {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at", "allow-items",
    "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu", "allow-set-as-window-menu",
    "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp", "allow-is-checked",
    "allow-set-checked", "allow-set-icon"};

constexpr std::string_view path_commands[] = {"basename", "dirname",   "extname", "is_absolute",
                                              "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::string_view path_default_set[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname", "allow-extname",
    "allow-basename", "allow-is-absolute"};

constexpr std::string_view resources_commands[] = {"close"};
constexpr std::string_view resources_default_set[] = {"allow-close"};

constexpr std::string_view tray_commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"};
// Covers all twelve tray commands, in a different order from the array above; the two arrays are
// matched by name and not by position.
constexpr std::string_view tray_default_set[] = {
    "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
    "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
    "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"};

constexpr std::string_view webview_commands[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize", "set_webview_background_color",
    "set_webview_focus", "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
    "webview_hide", "webview_position", "webview_show", "webview_size"};
// Grants four of the eighteen commands: listing webviews, reading position and size, and the
// devtools toggle. Creating, closing, moving, resizing or reparenting a webview and clearing
// browsing data are left out.
constexpr std::string_view webview_default_set[] = {"allow-get-all-webviews", "allow-webview-position",
                                                    "allow-webview-size", "allow-internal-toggle-devtools"};

}  // namespace

// Each key must match a member of the "core" default set without its ":default" ending:
// "core:tray:default" refers to the default set of the manifest stored as "core:tray". Renaming a
// key on one side only breaks that reference.
void add_core_manifests(acl::ManifestTable& table) {
  table.emplace("core:app", command_manifest(app_commands, app_default_set));
  table.emplace("core:event", command_manifest(event_commands, event_default_set));
  table.emplace("core:image", command_manifest(image_commands, image_default_set));
  table.emplace("core:menu", command_manifest(menu_commands, menu_default_set));
  table.emplace("core:path", command_manifest(path_commands, path_default_set));
  table.emplace("core:resources", command_manifest(resources_commands, resources_default_set));
  table.emplace("core:tray", command_manifest(tray_commands, tray_default_set));
  table.emplace("core:webview", command_manifest(webview_commands, webview_default_set));
}

}  // namespace context::detail
