/*
 * Checks the generated application context, the version parser and the embedded start page. The
 * context is generated around a new asset table and compared field by field with literals, while
 * the page is looked up, decoded and compared with its source file on disk. The last test feeds
 * the decoder damaged input and expects an empty result.
 */
#include <build_values.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "context/app_context.h"
#include "context/asset_table.h"

namespace {

// Each call generates a new context with its own asset table, held through a shared pointer.
app::AppContext built() {
  return context::generate_context(std::make_shared<context::AssetTable>(context::embedded_asset_table()));
}

TEST(Context, ConfigurationAndPackageValues) {
  auto ctx = built();
  EXPECT_EQ(ctx.config.product_name, "Ravlo-velquin");
  EXPECT_EQ(ctx.config.version, "1.0.0");
  EXPECT_EQ(ctx.config.identifier, "io.ravlo.desktop.velquin");
  EXPECT_EQ(ctx.config.frontend_location, "../dist-stub");
  EXPECT_TRUE(ctx.config.global_script_api);
  EXPECT_FALSE(ctx.config.gtk_application_id);
  EXPECT_TRUE(ctx.config.startup_windows.empty());
  EXPECT_FALSE(ctx.config.content_security_policy);
  EXPECT_FALSE(ctx.config.dev_content_security_policy);
  EXPECT_TRUE(ctx.config.plugin_settings.empty());
  EXPECT_EQ(ctx.config.bundle_icons,
            (std::vector<std::string>{"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"}));

  EXPECT_EQ(ctx.package_info.name, "Ravlo-velquin");
  // The two empty lists are the pre-release and build parts, so the text form has neither '-' nor
  // '+'.
  EXPECT_EQ(ctx.package_info.version, (app::SemVer{1, 0, 0, {}, {}}));
  EXPECT_EQ(ctx.package_info.version.to_string(), "1.0.0");
  EXPECT_EQ(ctx.package_info.authors, "Ravlo");
  EXPECT_EQ(ctx.package_info.description, "Ravlo desktop standalone \xe2\x80\x94 velquin");
  EXPECT_EQ(ctx.package_info.code_name, "ravlo_velquin");
  // The package version is not the shell version the panel address carries.
  EXPECT_EQ(std::string_view(build_values::shell_version), "1.0.0.14");
  EXPECT_NE(std::string_view(build_values::panel_address).find("sv=1.0.0.14"), std::string_view::npos);

  ASSERT_TRUE(ctx.window_icon);
  EXPECT_EQ(ctx.window_icon->width, 32u);
  EXPECT_EQ(ctx.window_icon->height, 32u);
  // 32 x 32 pixels with four bytes each make 4096.
  EXPECT_EQ(ctx.window_icon->rgba.size(), 4096u);
  // A view of the program's data, not a copy.
  EXPECT_EQ(ctx.window_icon->rgba.data(), context::window_icon().rgba.data());
  EXPECT_FALSE(ctx.app_icon);
  ASSERT_TRUE(ctx.global_api_scripts);
  EXPECT_EQ(ctx.global_api_scripts->size(), 1u);
}

TEST(SemVer, ParsesTheStandardForms) {
  // Refused in turn: a leading zero, a missing third number, an empty pre-release after '-', and a
  // fourth number. The four-part shell version can therefore not be read as a SemVer.
  EXPECT_FALSE(app::SemVer::parse("01.0.0"));
  EXPECT_FALSE(app::SemVer::parse("1.0"));
  EXPECT_FALSE(app::SemVer::parse("1.0.0-"));
  EXPECT_FALSE(app::SemVer::parse("1.0.0.14"));
  auto v = app::SemVer::parse("1.2.3-rc.1+build.5");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->to_string(), "1.2.3-rc.1+build.5");
  // The pre-release is split at its dots, and numeric parts stay text: "rc.1" gives "rc" and "1".
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1"}));
}

TEST(AssetTable, DecodesToTheSourcePage) {
  // Binary mode keeps line ends untranslated, as the comparison is byte for byte.
  std::ifstream in(START_PAGE_SOURCE, std::ios::binary);
  std::vector<std::uint8_t> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(source.size(), 472u);

  auto table = context::embedded_asset_table();
  auto page = table.lookup_asset("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, source);
  // Lookups are exact: letter case and the leading slash both count.
  EXPECT_FALSE(table.lookup_asset("/Index.html"));
  EXPECT_FALSE(table.lookup_asset("index.html"));
  EXPECT_FALSE(table.lookup_asset("/missing.js"));
  auto listed = table.list_assets();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, "/index.html");
  // The listing hands out the stored compressed bytes, while lookup_asset returns the decoded
  // page.
  EXPECT_LT(listed[0].second.size(), source.size());
  EXPECT_TRUE(table.asset_csp_hashes("/index.html").empty());
}

TEST(AssetTable, DamagedStreamsDecodeToNothing) {
  auto listed = context::embedded_asset_table().list_assets();
  auto stream = listed.at(0).second;
  // A stream cut in half must give no result at all, not the part decoded so far.
  EXPECT_FALSE(context::brotli_decode(stream.first(stream.size() / 2)));
  std::vector<std::uint8_t> noise(64, 0xff);
  EXPECT_FALSE(context::brotli_decode(noise));
  EXPECT_FALSE(context::brotli_decode({}));
}

}  // namespace
