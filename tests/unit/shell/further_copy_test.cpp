#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shell/further_copy.h"

namespace {

namespace fs = std::filesystem;

// A started program is never this process's child: nothing is left to wait for, no zombie.
void expect_no_child_left() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

class FurtherCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "further-copy-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FurtherCopy, ArgumentReachesTheProgramVerbatimWithoutAShell) {
  // Blanks, a semicolon and a command substitution mean nothing without a shell.
  const fs::path target = dir_ / "a b;$(touch x)`y`";
  ASSERT_TRUE(shell::start_detached("/usr/bin/touch", {target.string()}));
  for (int i = 0; i < 500 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  std::size_t entries = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  EXPECT_EQ(entries, 1u);
  expect_no_child_left();
}

TEST_F(FurtherCopy, AProgramThatCannotStartIsAnErrorAndLeavesNothing) {
  auto started = shell::start_detached((dir_ / "no-such-program").string(), {"x"});
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().empty());
  // A plain name is not searched for on PATH.
  EXPECT_FALSE(shell::start_detached("true", {}));
  expect_no_child_left();
}

TEST(OwnExecutable, IsThisRunningProgram) {
  auto path = shell::own_executable_path();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(fs::path(path.value()).is_absolute());
  EXPECT_TRUE(fs::equivalent(path.value(), "/proc/self/exe"));
}

}  // namespace
