// The per-user directory that holds "device.lock" and "signed-out-at".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shared_signin/result.h"

namespace shared_signin {

// RAVLO_SIGNIN_DIR when set and not empty; else XDG_RUNTIME_DIR (or TMPDIR, or /tmp)
// joined with "ravlo-signin-" and home_hash(HOME) as 8 lower-case hex digits.
std::filesystem::path signin_dir();

// Low 32 bits of the 64-bit FNV-1a hash (basis and prime of FNV-64, truncated).
std::uint32_t home_hash(std::string_view home);

// A directory that this process can trust: opened without following a link, a real directory,
// owned by the effective user, set to 0700. Closes the descriptor on destruction.
class SigninDirHandle {
 public:
  SigninDirHandle() = default;
  explicit SigninDirHandle(int fd) : fd_(fd) {}
  SigninDirHandle(SigninDirHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  SigninDirHandle& operator=(SigninDirHandle&& o) noexcept;
  SigninDirHandle(const SigninDirHandle&) = delete;
  SigninDirHandle& operator=(const SigninDirHandle&) = delete;
  ~SigninDirHandle();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Creates the directory and missing parents when `create` is set, then checks it as above.
// The error text names the directory and what is wrong with it.
Result<SigninDirHandle, std::string> open_signin_dir(const std::filesystem::path& dir, bool create);

}  // namespace shared_signin
