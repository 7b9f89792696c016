#include <gtest/gtest.h>

#include <string>

#include "shell/update_name.h"

namespace {

using shell::InstallerKind;

TEST(UpdateName, CleaningAndKind) {
  struct Case {
    std::string filename;
    std::string error;   // empty: accepted
    std::string name;    // the cleaned name when accepted
    InstallerKind kind;
  };
  const Case cases[] = {
      {"downloads/v2/Ravlo Setup.AppImage", "", "RavloSetup.AppImage", InstallerKind::AppImage},
      {"C:\\Users\\me\\ravlo-1.2_x64.exe", "", "ravlo-1.2_x64.exe", InstallerKind::Exe},
      {"dir\\sub/ravlo.MSI", "", "ravlo.MSI", InstallerKind::Msi},
      {"..ravlo.deb..", "", "ravlo.deb", InstallerKind::Deb},
      {"ravlo\xd9\x84.deb", "", "ravlo.deb", InstallerKind::Deb},
      {"a/b/", "bad installer name", "", {}},
      {"/", "bad installer name", "", {}},
      {"....", "bad installer name", "", {}},
      {"   ", "bad installer name", "", {}},
      {"", "bad installer name", "", {}},
      {"..exe..", "unsupported installer kind", "", {}},
      {"ravlo-update.tar.gz", "unsupported installer kind", "", {}},
      {"ravlo.exe.zip", "unsupported installer kind", "", {}},
      {"ravlo.deb/", "bad installer name", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    auto got = shell::check_installer_name(c.filename);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(got.value().name, c.name);
      EXPECT_EQ(got.value().kind, c.kind);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

TEST(UpdateName, LengthLimitCountsTheCleanedName) {
  const std::string ending = ".exe";
  std::string at_limit = std::string(128 - ending.size(), 'a') + ending;
  std::string over = "b" + at_limit;
  auto ok = shell::check_installer_name(at_limit);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value().name.size(), 128u);
  auto too_long = shell::check_installer_name(over);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "bad installer name");
  // Characters that cleaning drops do not count, directories in front neither.
  EXPECT_TRUE(shell::check_installer_name("some/long/directory/" + std::string(40, ' ') + at_limit));
}

TEST(UpdateName, KindOrderAndCase) {
  EXPECT_EQ(shell::installer_kind("x.ApPiMaGe"), InstallerKind::AppImage);
  EXPECT_EQ(shell::installer_kind(".deb"), InstallerKind::Deb);
  EXPECT_EQ(shell::installer_kind("x.deb.exe"), InstallerKind::Exe);
  EXPECT_EQ(shell::installer_kind("xexe"), std::nullopt);
  EXPECT_EQ(shell::installer_kind("x.app image"), std::nullopt);
}

}  // namespace
