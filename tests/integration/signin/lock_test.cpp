// The device lock and the signed-out marker on real files, with several processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shared_signin/device_lock.h"
#include "shared_signin/marker.h"
#include "shared_signin/record.h"
#include "shared_signin/signin_dir.h"
#include "support.h"

namespace shared_signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using signin_test::TempDir;
using clock_type = std::chrono::steady_clock;

// Runs the device lock and the signed-out marker against real files in a temporary directory.
// Tests stand in for another holder by writing device.lock by hand and shifting its time with
// age_file, so the 20-second staleness limit is reached without waiting for it. Where real
// contention or a real death matters, lock_contender runs as a separate process and the test
// checks what it leaves on disk. A lock taken here lives inside the returned variant and is
// released when that variant is destroyed, so a test that needs it held keeps the outcome in a
// named variable.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole content and creates the file if needed, but not its directory. The file gets
// the current time, so a hand-made lock counts as fresh until age_file is applied. A failed open
// is not reported here.
void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Sets a file's (or a link's own) modification time to `age` before now.
void age_file(const fs::path& p, std::chrono::milliseconds age) {
  // A negative age gives a time in the future: -60s moves the file one minute ahead of now.
  auto t = std::chrono::system_clock::now() - age;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  timespec times[2];
  // Access and modification time get the same value. With ns = 1'700'000'000'250'000'000 the
  // division gives tv_sec 1'700'000'000 and the remainder gives tv_nsec 250'000'000.
  times[0].tv_sec = times[1].tv_sec = ns / 1'000'000'000;
  times[0].tv_nsec = times[1].tv_nsec = ns % 1'000'000'000;
  // AT_SYMLINK_NOFOLLOW changes the link itself; without it the link tests would age the target
  // instead. A failed ASSERT leaves this helper, not the calling test.
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// These take a const reference, so they also work on a temporary outcome; a lock inside that
// temporary is released at the end of the full expression.
bool acquired(const LockOutcome& o) { return std::holds_alternative<DeviceLock>(o); }
bool timed_out(const LockOutcome& o) { return std::holds_alternative<LockTimedOut>(o); }
bool failed(const LockOutcome& o) { return std::holds_alternative<LockFailed>(o); }

TEST(DeviceLock, HoldsThePidAndIsRemovedOnce) {
  TempDir tmp;
  // Neither level exists yet, so taking the lock has to create both.
  const fs::path dir = tmp.path() / "a" / "b";
  const fs::path lock_file = dir / "device.lock";
  {
    LockOutcome o = acquire_device_lock(dir, 0ms);
    ASSERT_TRUE(acquired(o));
    auto& lock = std::get<DeviceLock>(o);
    EXPECT_EQ(lock.path(), lock_file);
    EXPECT_EQ(read_file(lock_file), std::to_string(::getpid()) + "\n");
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);

    release_device_lock(lock);
    EXPECT_FALSE(fs::exists(lock_file));
    EXPECT_FALSE(lock.armed());
    // A second release must not remove someone else's lock.
    write_file(lock_file, "other\n");
    release_device_lock(lock);
    EXPECT_TRUE(fs::exists(lock_file));
    // This hand-made file is fresh, so leaving it would make the next acquire, with its wait of 0,
    // time out.
    fs::remove(lock_file);
  }
  {
    // The scope guard releases on every path.
    LockOutcome o = acquire_device_lock(dir, 0ms);
    ASSERT_TRUE(acquired(o));
    EXPECT_TRUE(fs::exists(lock_file));
  }
  EXPECT_FALSE(fs::exists(lock_file));
}

TEST(DeviceLock, DirectoryModeIsTightened) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "d";
  fs::create_directory(dir);
  // Set explicitly because the umask may already have narrowed the mode that create_directory
  // gave.
  fs::permissions(dir, fs::perms::all);
  LockOutcome o = acquire_device_lock(dir, 0ms);
  ASSERT_TRUE(acquired(o));
  EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);
}

TEST(DeviceLock, AFreshLockMakesOthersWaitAndTimeOut) {
  TempDir tmp;
  // The named variable keeps the lock held until the end of the test; a discarded result would
  // release it at once.
  LockOutcome held = acquire_device_lock(tmp.path(), 0ms);
  ASSERT_TRUE(acquired(held));

  auto start = clock_type::now();
  EXPECT_TRUE(timed_out(acquire_device_lock(tmp.path(), 0ms)));
  EXPECT_LT(clock_type::now() - start, LOCK_RETRY) << "a wait of 0 tries once";

  // Not re-entrant either: the holder itself waits for its own lock.
  start = clock_type::now();
  EXPECT_TRUE(timed_out(acquire_device_lock(tmp.path(), 300ms)));
  EXPECT_GE(clock_type::now() - start, 300ms);
  EXPECT_TRUE(fs::exists(tmp.path() / "device.lock"));
}

TEST(DeviceLock, ALockTenSecondsOldIsNotStale) {
  TempDir tmp;
  write_file(tmp.path() / "device.lock", "1\n");
  age_file(tmp.path() / "device.lock", 10s);
  EXPECT_TRUE(timed_out(acquire_device_lock(tmp.path(), 200ms)));
  EXPECT_TRUE(fs::exists(tmp.path() / "device.lock"));
}

TEST(DeviceLock, AStaleLockIsRemovedAndTakenAtOnce) {
  TempDir tmp;
  const fs::path lock_file = tmp.path() / "device.lock";
  // Process 1 is running, yet the lock is taken over below: the age of the file decides, not
  // whether the pid in it is alive.
  write_file(lock_file, "1\n");
  age_file(lock_file, 21s);
  auto start = clock_type::now();
  LockOutcome o = acquire_device_lock(tmp.path(), 0ms);
  EXPECT_LT(clock_type::now() - start, LOCK_RETRY);
  ASSERT_TRUE(acquired(o));
  EXPECT_EQ(read_file(lock_file), std::to_string(::getpid()) + "\n");
}

TEST(DeviceLock, ALockTurnsStaleWhileWaiting) {
  TempDir tmp;
  const fs::path lock_file = tmp.path() / "device.lock";
  write_file(lock_file, "1\n");
  // The lock is 300 ms short of the 20 s limit, so the first try has to fail and a later one, well
  // within the 3 s wait, succeeds.
  age_file(lock_file, 19'700ms);
  auto start = clock_type::now();
  LockOutcome o = acquire_device_lock(tmp.path(), 3s);
  auto waited = clock_type::now() - start;
  ASSERT_TRUE(acquired(o));
  // The bound is 250 ms rather than 300 ms because some time passes between age_file reading the
  // clock and start being taken.
  EXPECT_GE(waited, 250ms) << "taken before the lock was 20 s old";
}

TEST(DeviceLock, ATimeInTheFutureIsNotStale) {
  TempDir tmp;
  write_file(tmp.path() / "device.lock", "1\n");
  age_file(tmp.path() / "device.lock", -60s);
  EXPECT_TRUE(timed_out(acquire_device_lock(tmp.path(), 100ms)));
}

TEST(DeviceLock, ADirectoryThatCannotBeMadeFails) {
  TempDir tmp;
  // A regular file stands where a parent directory is needed, so the directory cannot be created,
  // even by root. That has to come back as LockFailed, not as a time-out.
  write_file(tmp.path() / "file", "x");
  LockOutcome o = acquire_device_lock(tmp.path() / "file" / "dir", 1s);
  ASSERT_TRUE(failed(o));
  EXPECT_FALSE(std::get<LockFailed>(o).text.empty());
}

TEST(DeviceLock, AKilledHoldersLockIsRecoveredOnceStale) {
  TempDir tmp;
  // The contender takes the lock in DIR/lock and waits to be killed while holding it.
  int out[2];
  // The pipe carries the contender's standard output. Reading from it blocks until "held" arrives,
  // so the kill cannot come before the lock is taken.
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(SIGNIN_LOCK_CONTENDER, SIGNIN_LOCK_CONTENDER, tmp.path().c_str(), "hold", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Five bytes are read into eight zeroed ones, which leaves the terminator that ASSERT_STREQ
  // needs. If the child exits without printing, the read returns 0 instead of hanging, because the
  // parent has closed its own write end.
  char buf[8] = {};
  ASSERT_EQ(::read(out[0], buf, 5), 5);
  ::close(out[0]);
  ASSERT_STREQ(buf, "held\n");
  ::kill(pid, SIGKILL);
  // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
  EXPECT_EQ(signin_test::wait_exit(pid), 128 + SIGKILL);

  const fs::path dir = tmp.path() / "lock";
  ASSERT_TRUE(fs::exists(dir / "device.lock")) << "a killed holder leaves its lock behind";
  // The dead holder's lock is still young, so it is respected until its age passes the limit.
  EXPECT_TRUE(timed_out(acquire_device_lock(dir, 100ms)));
  age_file(dir / "device.lock", 21s);
  EXPECT_TRUE(acquired(acquire_device_lock(dir, 0ms)));
}

TEST(DeviceLock, SixteenProcessesNeverHoldItTogether) {
  TempDir tmp;
  constexpr int kProcesses = 16;
  constexpr int kRounds = 500;
  std::vector<pid_t> pids;
  for (int i = 0; i < kProcesses; ++i) {
    // Each process gets the same directory, so they compete for one lock and add to one count
    // file.
    pid_t pid = signin_test::spawn({SIGNIN_LOCK_CONTENDER, tmp.path().string(), std::to_string(kRounds)});
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
  }
  // A contender exits with 4 if it could not get the lock within 120 s and with 5 if it met
  // another holder inside.
  for (pid_t pid : pids) EXPECT_EQ(signin_test::wait_exit(pid), 0);
  // The contender reads, adds and rewrites the count with nothing but the device lock to protect
  // it. Two overlapping rounds could lose an addition, leaving less than 16 * 500 = 8000.
  EXPECT_EQ(read_file(tmp.path() / "count"), std::to_string(kProcesses * kRounds) + "\n");
  EXPECT_FALSE(fs::exists(tmp.path() / "lock" / "device.lock"));
}

// A directory prepared by someone else, or a link in its place, is never used.
TEST(SigninDirSafety, ADirectoryOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a directory owned by another user";
  TempDir tmp;
  const fs::path dir = tmp.path() / "theirs";
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::all);
  ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  // Root can still write here after the change of owner. The marker holds a well-formed value, so
  // reading 0 below comes from the ownership and not from the text.
  write_file(dir / "signed-out-at", "99\n");
  ASSERT_EQ(::chown((dir / "signed-out-at").c_str(), 65534, 65534), 0);

  LockOutcome o = acquire_device_lock(dir, 0ms);
  ASSERT_TRUE(failed(o));
  EXPECT_NE(std::get<LockFailed>(o).text.find("another user"), std::string::npos) << std::get<LockFailed>(o).text;
  EXPECT_FALSE(fs::exists(dir / "device.lock"));
  EXPECT_EQ(read_signed_out_at(dir), 0) << "a marker planted by another user is not believed";
  write_signed_out_at(dir);
  EXPECT_EQ(read_file(dir / "signed-out-at"), "99\n");
  EXPECT_EQ(fs::status(dir).permissions(), fs::perms::all) << "their directory is left as it was";
}

TEST(SigninDirSafety, ALinkInPlaceOfTheDirectoryIsRefused) {
  TempDir tmp;
  const fs::path target = tmp.path() / "target";
  fs::create_directory(target);
  const fs::path dir = tmp.path() / "link";
  fs::create_directory_symlink(target, dir);

  LockOutcome o = acquire_device_lock(dir, 0ms);
  // The target belongs to the current user, so it is the link itself that causes the refusal.
  ASSERT_TRUE(failed(o));
  write_signed_out_at(dir);
  EXPECT_TRUE(fs::is_empty(target)) << "nothing is written through the link";
  // The marker is valid when reached through the target's own path, so a result of 0 shows that
  // the link was not followed.
  write_file(target / "signed-out-at", "77\n");
  EXPECT_EQ(read_signed_out_at(dir), 0);
}

TEST(SigninDirSafety, LinksInPlaceOfTheFilesAreNotFollowed) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "dir";
  fs::create_directory(dir);
  const fs::path victim = tmp.path() / "victim";
  write_file(victim, "precious\n");
  fs::create_symlink(victim, dir / "device.lock");
  fs::create_symlink(victim, dir / "signed-out-at");

  // A fresh link reads as a held lock; nothing is written through it.
  EXPECT_TRUE(timed_out(acquire_device_lock(dir, 100ms)));
  EXPECT_EQ(read_file(victim), "precious\n");
  // A stale one is removed as a link, and the file it pointed to stays.
  age_file(dir / "device.lock", 21s);
  LockOutcome o = acquire_device_lock(dir, 0ms);
  ASSERT_TRUE(acquired(o));
  EXPECT_FALSE(fs::is_symlink(dir / "device.lock"));
  EXPECT_EQ(read_file(victim), "precious\n");

  // This text would be a valid marker in a regular file, so the 0 below cannot be blamed on the
  // content.
  write_file(victim, "12345\n");
  EXPECT_EQ(read_signed_out_at(dir), 0);
  write_signed_out_at(dir);
  EXPECT_EQ(read_file(victim), "12345\n");
}

TEST(SignedOutMarker, ReadsTheFileAndGrows) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "m";
  EXPECT_EQ(read_signed_out_at(dir), 0) << "no directory";
  fs::create_directory(dir);
  EXPECT_EQ(read_signed_out_at(dir), 0) << "no marker";

  write_file(dir / "signed-out-at", "  123 \n");
  EXPECT_EQ(read_signed_out_at(dir), 123);
  write_file(dir / "signed-out-at", "12a\n");
  // One stray letter voids the whole value; the leading 12 is not used.
  EXPECT_EQ(read_signed_out_at(dir), 0);

  fs::remove(dir / "signed-out-at");
  // With no earlier marker the new value comes from the clock, so it has to lie between before and
  // a later now_ms().
  std::int64_t before = now_ms();
  write_signed_out_at(dir);
  std::int64_t first = read_signed_out_at(dir);
  EXPECT_GE(first, before);
  EXPECT_LE(first, now_ms());
  const std::string text = read_file(dir / "signed-out-at");
  EXPECT_EQ(text, std::to_string(first) + "\n");

  // Twice within one millisecond still gives two growing values.
  write_signed_out_at(dir);
  write_signed_out_at(dir);
  // Each write has to raise the value by at least one, even if the clock has not moved: from 1000,
  // two writes give 1002 or more.
  EXPECT_GE(read_signed_out_at(dir), first + 2);

  // A value in the future grows by one.
  const std::int64_t future = now_ms() + 3'600'000;
  // The stored value is an hour ahead of the clock, so writing the current time would make the
  // marker go backwards.
  write_file(dir / "signed-out-at", std::to_string(future) + "\n");
  write_signed_out_at(dir);
  EXPECT_EQ(read_signed_out_at(dir), future + 1);

  // At the top of the range it stays rather than wrap round to a smaller value.
  write_file(dir / "signed-out-at", "9223372036854775807\n");
  write_signed_out_at(dir);
  EXPECT_EQ(read_signed_out_at(dir), INT64_MAX);
}

TEST(SignedOutMarker, WritingCreatesTheDirectory) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "x" / "y";
  write_signed_out_at(dir);
  EXPECT_GT(read_signed_out_at(dir), 0);
  EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);
}

}  // namespace
}  // namespace shared_signin
