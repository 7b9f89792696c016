// The lock file that serialises every change of the shared record between processes.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

namespace shared_signin {

inline constexpr std::chrono::seconds STALE_LOCK_AGE{20};
inline constexpr std::chrono::milliseconds LOCK_RETRY{40};
inline constexpr std::chrono::seconds LOCK_WAIT{3};

// Holding the lock; the file is removed once, when released or destroyed.
class DeviceLock {
 public:
  explicit DeviceLock(std::filesystem::path path) : path_(std::move(path)), armed_(true) {}
  DeviceLock(DeviceLock&& o) noexcept : path_(std::move(o.path_)), armed_(o.armed_) { o.armed_ = false; }
  DeviceLock& operator=(DeviceLock&& o) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::filesystem::path& path() const { return path_; }
  bool armed() const { return armed_; }
  void release();

 private:
  std::filesystem::path path_;
  bool armed_ = false;
};

struct LockTimedOut {};
struct LockFailed {
  std::string text;
};
using LockOutcome = std::variant<DeviceLock, LockTimedOut, LockFailed>;

// Blocks, retrying every LOCK_RETRY, until the lock is taken or `wait` has passed.
// A lock file older than STALE_LOCK_AGE is taken for a crashed holder's and removed.
LockOutcome acquire_device_lock(const std::filesystem::path& dir, std::chrono::milliseconds wait);
void release_device_lock(DeviceLock& lock);

}  // namespace shared_signin
