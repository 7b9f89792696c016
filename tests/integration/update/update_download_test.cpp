// The update download on real files in a private temporary directory, and real installer processes.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/update_download.h"
#include "shell/update_launch.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uid_t kOtherUser = 65534;

std::string base64(const std::string& bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& path, const std::string& text, fs::perms perms = fs::perms::owner_all) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A script that records its arguments and where its standard output and error go, then the marker's name.
std::string recording_script(const fs::path& marker) {
  return "#!/bin/sh\n"
         "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
         "{ for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
         "  printf 'out %s\\nerr %s\\n' \"$out\" \"$err\"; } > '" +
         marker.string() + ".part'\n"
         "mv '" + marker.string() + ".part' '" + marker.string() + "'\n"
         "echo to-stdout; echo to-stderr >&2\n";
}

std::string wait_for_file(const fs::path& path, std::chrono::seconds limit = 20s) {
  auto deadline = Clock::now() + limit;
  while (!fs::exists(path)) {
    if (Clock::now() > deadline) return "(no " + path.string() + ")";
    std::this_thread::sleep_for(20ms);
  }
  return read_file(path);
}

// Each test gets its own TMPDIR and a PATH whose first entry holds a recording xdg-open.
class UpdateDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rv-update-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    tmp_ = root_ / "tmp";
    fs::create_directories(tmp_);
    bin_ = root_ / "bin";
    fs::create_directories(bin_);
    write_file(bin_ / "xdg-open", recording_script(root_ / "xdg-open.called"));
    saved_tmpdir_ = getenv_or_null("TMPDIR");
    saved_path_ = getenv_or_null("PATH");
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    ::setenv("PATH", (bin_.string() + ":" + saved_path_.value_or("/usr/bin:/bin")).c_str(), 1);
  }

  void TearDown() override {
    restore("TMPDIR", saved_tmpdir_);
    restore("PATH", saved_path_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static std::optional<std::string> getenv_or_null(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }

  fs::path dir() const { return tmp_ / "ravlo-update"; }

  // The exit request, recorded with its time.
  struct ExitProbe {
    std::atomic<int> calls{0};
    std::atomic<Clock::rep> at{0};
    std::function<void()> fn() {
      return [this] {
        at = Clock::now().time_since_epoch().count();
        ++calls;
      };
    }
    bool wait(std::chrono::seconds limit = 10s) {
      auto deadline = Clock::now() + limit;
      while (calls == 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
      return calls > 0;
    }
  };

  fs::path root_, tmp_, bin_;
  std::optional<std::string> saved_tmpdir_, saved_path_;
  shell::UpdateSlot slot_;
};

TEST_F(UpdateDownload, DebFromBeginToInstallStartsXdgOpenAndExitsLater) {
  auto path = shell::begin_update(slot_, "downloads/ravlo_1.2.deb", 1000);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(path.value(), dir() / "ravlo_1.2.deb");
  EXPECT_EQ(mode_of(dir()), 0700u);
  EXPECT_EQ(mode_of(path.value()), 0600u);
  EXPECT_EQ(fs::file_size(path.value()), 0u);

  const std::string first(500, 'a'), second(500, 'b');
  auto p1 = shell::append_update_chunk(slot_, base64(first));
  ASSERT_TRUE(p1) << p1.error();
  EXPECT_EQ(shell::update_progress_json(p1.value()), R"({"received":500,"total":1000,"percent":50})");
  auto p2 = shell::append_update_chunk(slot_, base64(second));
  ASSERT_TRUE(p2) << p2.error();
  EXPECT_EQ(shell::update_progress_json(p2.value()), R"({"received":1000,"total":1000,"percent":100})");
  EXPECT_EQ(read_file(path.value()), first + second);

  ExitProbe exit;
  auto started_at = Clock::now();
  auto installed = shell::install_update(slot_, exit.fn());
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(installed.value(), path.value());
  EXPECT_EQ(exit.calls, 0) << "the answer comes before the exit";

  EXPECT_EQ(wait_for_file(root_ / "xdg-open.called"),
            "arg " + path.value().string() + "\nout /dev/null\nerr /dev/null\n");
  ASSERT_TRUE(exit.wait());
  EXPECT_GE(Clock::time_point(Clock::duration(exit.at.load())) - started_at, 900ms);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(exit.calls, 1);
  // The record stays, so asking again starts it again.
  auto held = slot_.lock();
  ASSERT_TRUE(held);
  EXPECT_EQ(held.value().download()->received, 1000u);
}

TEST_F(UpdateDownload, AppImageInMixedCaseIsMadeExecutableForTheUserAndRun) {
  auto path = shell::begin_update(slot_, "a/b\\My Ravlo.AppImage", 0);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(path.value(), dir() / "MyRavlo.AppImage");
  const fs::path marker = root_ / "appimage.ran";
  const std::string script = recording_script(marker);
  // Pieces of 12 characters, each with a line break inside.
  const std::string text = base64(script);
  for (std::size_t at = 0; at < text.size(); at += 12) {
    auto piece = text.substr(at, 12);
    piece.insert(piece.size() / 2, "\n");
    auto p = shell::append_update_chunk(slot_, piece);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p.value().total, 0u);
    EXPECT_EQ(p.value().percent, -1);
  }
  EXPECT_EQ(read_file(path.value()), script);

  ExitProbe exit;
  auto installed = shell::install_update(slot_, exit.fn(), 50ms);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(mode_of(path.value()), 0700u);
  EXPECT_EQ(wait_for_file(marker), "out /dev/null\nerr /dev/null\n");
  EXPECT_TRUE(exit.wait());
}

TEST_F(UpdateDownload, ExeIsStartedAsWrittenAndRefusedByTheSystem) {
  for (const char* name : {"ravlo-setup.exe", "ravlo.MSI"}) {
    SCOPED_TRACE(name);
    auto path = shell::begin_update(slot_, name, 0);
    ASSERT_TRUE(path) << path.error();
    ASSERT_TRUE(shell::append_update_chunk(slot_, base64("#!/bin/sh\ntouch " + (root_ / "ran").string() + "\n")));
    ExitProbe exit;
    auto installed = shell::install_update(slot_, exit.fn(), 50ms);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "Failed to start installer: Permission denied");
    EXPECT_EQ(mode_of(path.value()), 0600u);
    EXPECT_FALSE(exit.wait(1s)) << "a failed start must not end the shell";
  }
  EXPECT_FALSE(fs::exists(root_ / "ran"));
}

TEST_F(UpdateDownload, SizesThatDoNotAddUp) {
  // No download yet: the piece is checked first, then the missing record.
  EXPECT_EQ(shell::append_update_chunk(slot_, "QUJD*").error(), "bad base64");
  EXPECT_EQ(shell::append_update_chunk(slot_, "QUJD").error(), "no download in progress");
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "no download in progress");

  auto path = shell::begin_update(slot_, "x.deb", 4);
  ASSERT_TRUE(path);
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "incomplete download") << "an empty file";

  auto p = shell::append_update_chunk(slot_, base64("abc"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p.value().percent, 75);
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "size mismatch");

  // Beyond the total the pieces still count, capped at 100 per cent.
  p = shell::append_update_chunk(slot_, base64("def"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p.value().received, 6u);
  EXPECT_EQ(p.value().percent, 100);
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "size mismatch");

  // A file that is not what was counted is incomplete, whatever the total says.
  fs::resize_file(path.value(), 5);
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "incomplete download");

  // A bad piece changes nothing.
  EXPECT_EQ(shell::append_update_chunk(slot_, "ZGVm\x01").error(), "bad base64");
  EXPECT_EQ(fs::file_size(path.value()), 5u);
  EXPECT_FALSE(fs::exists(root_ / "xdg-open.called"));
}

TEST_F(UpdateDownload, FileDeletedBetweenPiecesIsNotMadeAgain) {
  auto path = shell::begin_update(slot_, "x.deb", 0);
  ASSERT_TRUE(path);
  ASSERT_TRUE(shell::append_update_chunk(slot_, base64("abc")));
  fs::remove(path.value());
  auto p = shell::append_update_chunk(slot_, base64("def"));
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "No such file or directory");
  EXPECT_FALSE(fs::exists(path.value()));
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "incomplete download");
  fs::remove(dir());
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "incomplete download") << "no directory either";
}

TEST_F(UpdateDownload, NewBeginReplacesTheRecordAndEmptiesTheSameName) {
  auto first = shell::begin_update(slot_, "one.deb", 10);
  ASSERT_TRUE(first);
  ASSERT_TRUE(shell::append_update_chunk(slot_, base64("12345")));
  auto second = shell::begin_update(slot_, "two.deb", 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(read_file(first.value()), "12345") << "an earlier file is left alone";
  auto p = shell::append_update_chunk(slot_, base64("xy"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p.value().received, 2u);
  EXPECT_EQ(read_file(second.value()), "xy");
  ASSERT_TRUE(shell::begin_update(slot_, "one.deb", 0));
  EXPECT_EQ(fs::file_size(first.value()), 0u);
}

TEST_F(UpdateDownload, PoisonedStateIsAnsweredNotFatal) {
  auto path = shell::begin_update(slot_, "x.deb", 0);
  ASSERT_TRUE(path);
  try {
    auto held = slot_.lock();
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  EXPECT_EQ(shell::append_update_chunk(slot_, base64("abc")).error(), "state poisoned");
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "state poisoned");
  EXPECT_EQ(shell::begin_update(slot_, "y.deb", 0).error(), "state poisoned");
  EXPECT_TRUE(fs::exists(dir() / "y.deb")) << "the empty file stays";
  EXPECT_EQ(fs::file_size(path.value()), 0u);
}

// ---------------------------------------------------------------- the directory and file nobody else controls

class UpdateDirectorySafety : public UpdateDownload {
 protected:
  void expect_refused(const app::Result<std::filesystem::path>& got, const std::string& reason) {
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "ravlo_update_begin: update directory " + dir().string() + " " + reason);
  }
  static bool root() { return ::geteuid() == 0; }
};

TEST_F(UpdateDirectorySafety, DirectoryOfAnotherUserIsRefused) {
  if (!root()) GTEST_SKIP() << "making a directory of another user needs root";
  for (mode_t mode : {0755, 0777, 0700}) {
    SCOPED_TRACE(mode);
    fs::create_directory(dir());
    ::chmod(dir().c_str(), mode);
    ASSERT_EQ(::chown(dir().c_str(), kOtherUser, kOtherUser), 0);
    expect_refused(shell::begin_update(slot_, "x.deb", 0), "belongs to another user");
    EXPECT_TRUE(fs::is_empty(dir()));
    EXPECT_EQ(mode_of(dir()), mode) << "not ours to change";
    fs::remove(dir());
  }
  EXPECT_EQ(shell::append_update_chunk(slot_, base64("abc")).error(), "no download in progress");
}

TEST_F(UpdateDirectorySafety, OurOwnOpenDirectoryIsTightened) {
  fs::create_directory(dir());
  ::chmod(dir().c_str(), 0777);
  auto path = shell::begin_update(slot_, "x.deb", 0);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(mode_of(dir()), 0700u);
  // Left readable by others is not a way in: only writing is.
  ::chmod(dir().c_str(), 0755);
  ASSERT_TRUE(shell::begin_update(slot_, "x.deb", 0));
  EXPECT_EQ(mode_of(dir()), 0755u);
}

TEST_F(UpdateDirectorySafety, LinkInPlaceOfTheDirectoryIsRefused) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, dir());
  expect_refused(shell::begin_update(slot_, "x.deb", 0), "is a symbolic link");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove(dir());
  write_file(dir(), "not a directory");
  expect_refused(shell::begin_update(slot_, "x.deb", 0), "is not a directory");
}

TEST_F(UpdateDirectorySafety, LinkInPlaceOfTheFileIsNeverWrittenThrough) {
  const fs::path target = root_ / "victim";
  write_file(target, "keep", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(dir(), root_);
  ::chmod(dir().c_str(), 0700);
  fs::create_symlink(target, dir() / "x.deb");
  auto got = shell::begin_update(slot_, "x.deb", 0);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Too many levels of symbolic links");
  EXPECT_EQ(read_file(target), "keep");

  // Swapped for a link after the download began: the next piece and the start are refused.
  fs::remove(dir() / "x.deb");
  ASSERT_TRUE(shell::begin_update(slot_, "x.deb", 3));
  fs::remove(dir() / "x.deb");
  fs::create_symlink(target, dir() / "x.deb");
  auto p = shell::append_update_chunk(slot_, base64("abc"));
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "Too many levels of symbolic links");
  EXPECT_EQ(read_file(target), "keep");

  // Even a link to a file of the right size is not started.
  write_file(target, "abc");
  fs::remove(dir() / "x.deb");
  ASSERT_TRUE(shell::begin_update(slot_, "x.deb", 3));
  ASSERT_TRUE(shell::append_update_chunk(slot_, base64("abc")));
  fs::remove(dir() / "x.deb");
  fs::create_symlink(target, dir() / "x.deb");
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(), "incomplete download");
  EXPECT_FALSE(fs::exists(root_ / "xdg-open.called"));
}

TEST_F(UpdateDirectorySafety, DirectorySwappedAfterBeginIsRefusedLater) {
  if (!root()) GTEST_SKIP() << "making a directory of another user needs root";
  ASSERT_TRUE(shell::begin_update(slot_, "x.deb", 3));
  fs::rename(dir(), root_ / "moved");
  fs::create_directory(dir());
  write_file(dir() / "x.deb", "");
  ASSERT_EQ(::chown(dir().c_str(), kOtherUser, kOtherUser), 0);
  auto p = shell::append_update_chunk(slot_, base64("abc"));
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "ravlo_update_chunk: update directory " + dir().string() + " belongs to another user");
  EXPECT_EQ(fs::file_size(dir() / "x.deb"), 0u);
  EXPECT_EQ(shell::install_update(slot_, [] {}).error(),
            "ravlo_update_install: update directory " + dir().string() + " belongs to another user");
}

// ---------------------------------------------------------------- the exit request

// Where no thread can be started at all, the exit still comes, from the main loop.
TEST(UpdateExit, FallsBackToTheMainLoopWhenNoThreadStarts) {
  if (::geteuid() != 0) GTEST_SKIP() << "a real thread limit needs a user switch, so root";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // One process for this user, which this one already is: no thread can be created.
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(10);
    rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(11);
    try {
      std::thread([] {}).join();
      ::_exit(12);
    } catch (const std::system_error&) {
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    static int outcome = 13;
    auto started = Clock::now();
    shell::call_after(200ms, [loop, started] {
      outcome = Clock::now() - started >= 200ms ? 0 : 14;
      g_main_loop_quit(loop);
    });
    g_timeout_add_seconds(10, [](gpointer l) { g_main_loop_quit(static_cast<GMainLoop*>(l)); return FALSE; },
                          loop);
    g_main_loop_run(loop);
    ::_exit(outcome);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 12) GTEST_SKIP() << "the thread limit does not hold here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
