// Exclusive creation of "device.lock" decides who holds the lock; a holder that died leaves the
// file behind, so a file older than STALE_LOCK_AGE is taken for abandoned and removed.
#include "shared_signin/device_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "shared_signin/signin_dir.h"

namespace shared_signin {
namespace {

constexpr char kLockName[] = "device.lock";

std::chrono::nanoseconds realtime_now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// A time in the future or metadata that cannot be read never counts as stale.
bool is_stale(int dir_fd) {
  struct stat st {};
  if (::fstatat(dir_fd, kLockName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  auto modified = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return realtime_now() - modified > STALE_LOCK_AGE;
}

void write_pid(int fd) {
  std::string text = std::to_string(::getpid()) + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the lock is held all the same
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

DeviceLock& DeviceLock::operator=(DeviceLock&& o) noexcept {
  if (this != &o) {
    release();
    path_ = std::move(o.path_);
    armed_ = o.armed_;
    o.armed_ = false;
  }
  return *this;
}

DeviceLock::~DeviceLock() { release(); }

void DeviceLock::release() {
  if (!armed_) return;
  armed_ = false;
  ::unlink(path_.c_str());
}

void release_device_lock(DeviceLock& lock) { lock.release(); }

LockOutcome acquire_device_lock(const std::filesystem::path& dir, std::chrono::milliseconds wait) {
  auto opened = open_signin_dir(dir, true);
  if (!opened) return LockFailed{opened.error()};
  const int dir_fd = opened.value().fd();

  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // O_EXCL never follows a link, so a planted "device.lock" link only ever reads as a held lock.
    int fd = ::openat(dir_fd, kLockName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      write_pid(fd);
      ::close(fd);
      return DeviceLock(dir / kLockName);
    }
    int e = errno;
    if (e == EINTR) continue;
    if (e != EEXIST) return LockFailed{(dir / kLockName).string() + ": " + std::strerror(e)};

    if (is_stale(dir_fd)) {
      (void)::unlinkat(dir_fd, kLockName, 0);
      continue;
    }
    if (std::chrono::steady_clock::now() - start >= wait) return LockTimedOut{};
    std::this_thread::sleep_for(LOCK_RETRY);
  }
}

}  // namespace shared_signin
