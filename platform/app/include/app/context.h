// What an application hands to the framework when it is built: configuration, package
// information, icon, embedded assets, access-control tables and the global script API.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/semver.h"

namespace acl {
struct AccessControlTables;
}

namespace app {

class App;

// The application's own front-end files, served on the framework's custom scheme.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual void prepare_assets(App& app) const = 0;
  // The decoded file, or nothing when no key matches byte for byte.
  virtual std::optional<std::vector<std::uint8_t>> lookup_asset(std::string_view key) const = 0;
  // Every entry in table order, with its stored (still encoded) data.
  virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_assets() const = 0;
  virtual std::vector<std::string_view> asset_csp_hashes(std::string_view key) const = 0;
};

// "/" is put in front of a path that lacks it.
std::string asset_key(std::string_view path);

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;  // read-only program data, row by row
};

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
};

struct AppConfig {
  // identity
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  // build
  std::string frontend_location;
  // application
  std::vector<WindowConfig> startup_windows;
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  bool global_script_api = false;
  bool gtk_application_id = false;
  std::optional<std::string> tray_icon;
  // plugins
  std::map<std::string, nlohmann::json> plugin_settings;
  // packaging
  std::vector<std::string> bundle_icons;
  std::string rpm_release;
  std::string macos_minimum_version;
  std::pair<std::uint32_t, std::uint32_t> dmg_window_size{};
  std::pair<std::int32_t, std::int32_t> dmg_app_position{};
  std::pair<std::int32_t, std::int32_t> dmg_applications_link_position{};
  std::string ios_minimum_version;
  std::uint32_t android_min_sdk = 0;
  // the remaining maps the configuration format knows; all empty here
  std::map<std::string, std::string> file_associations;
  std::map<std::string, std::string> resources;
  std::map<std::string, std::string> external_programs;
  std::map<std::string, std::string> deb_files;
  // framework seams: the scheme of embedded pages and the page-global API object's name
  std::string app_scheme;
  std::string global_api_object;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view code_name;
};

struct AppContext {
  AppConfig config;
  PackageInfo package_info;
  std::optional<Image> window_icon;
  std::optional<std::vector<std::uint8_t>> app_icon;
  std::shared_ptr<const AssetProvider> assets;
  std::shared_ptr<const acl::AccessControlTables> access_control;
  std::optional<std::vector<std::string_view>> global_api_scripts;
};

}  // namespace app
