// The update directory, "ravlo-update" in the temporary directory, opened only after it proved to be this user's
// own: files in it cannot then be planted, redirected or swapped by anybody else.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "app/result.h"

namespace shell {

// Closes its descriptor when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The system's text for an errno value.
std::string errno_text(int err);

// TMPDIR (when set and not empty, else /tmp) joined with "ravlo-update".
std::filesystem::path update_dir_path();

// Opens `dir` without following a link at its last part and checks that it is a directory owned by this user that
// nobody else may write to; one that is ours but writable by group or others is tightened to mode 0700. With
// `create`, first makes the missing parents and the directory itself (mode 0700). A directory that fails the check
// is refused with "<command>: " and the reason (and `*refused` set); other failures answer the system's text.
app::Result<UniqueFd> open_update_dir(const std::filesystem::path& dir, bool create, std::string_view command,
                                      bool* refused = nullptr);

}  // namespace shell
