/*
 * Fills the application context from compile-time constants, build values and the asset provider
 * passed in. The access tables are added only when their header is found at compile time;
 * otherwise that field keeps its initial value. Building them or parsing the version can end the
 * process, so a returned context has passed both steps.
 */
#include <build_values.h>

#include "app/fatal.h"
#include "app/global_api.h"
#include "context/app_context.h"
#if __has_include("context_access/access_tables.h")
#include "context_access/access_tables.h"
#define CONTEXT_HAS_ACCESS_TABLES 1
#endif

namespace context {

app::AppContext generate_context(std::shared_ptr<const app::AssetProvider> assets) {
  app::AppContext ctx;
  auto& config = ctx.config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kConfigVersion);
  config.identifier = build_values::identifier;
  config.frontend_location = std::string(kFrontendLocation);
  config.global_script_api = true;
  config.gtk_application_id = false;
  config.bundle_icons = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"};
  config.rpm_release = "1";
  config.macos_minimum_version = "10.13";
  config.dmg_window_size = {660, 400};
  config.dmg_app_position = {180, 170};
  config.dmg_applications_link_position = {480, 170};
  config.ios_minimum_version = "14.0";
  config.android_min_sdk = 24;
  config.app_scheme = std::string(kAppScheme);
  config.global_api_object = std::string(kGlobalApiObject);

  // Takes over the caller's shared pointer; the parameter is empty from here on.
  ctx.assets = std::move(assets);

  // The version text must parse as a semantic version, as "1.0.0" does, or start-up stops here.
  auto version = app::SemVer::parse(kConfigVersion);
  if (!version) app::fatal("invalid package version");
  ctx.package_info = {std::string(kProductName), std::move(*version), kAuthors, kDescription, kCodeName};

#ifdef CONTEXT_HAS_ACCESS_TABLES
  ctx.access_control = std::make_shared<const acl::AccessControlTables>(build_access_control_tables());
#endif
  ctx.window_icon = window_icon();
  ctx.global_api_scripts = std::vector<std::string_view>{app::global_api_bundle()};
  return ctx;
}

}  // namespace context
