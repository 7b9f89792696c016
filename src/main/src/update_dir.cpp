/*
 * Opens the directory for update files and returns it as an owned descriptor. open_update_dir can
 * create it first, opens it without following a symbolic link, then checks type, owner and mode on
 * the open descriptor. UniqueFd closes the descriptor on the error paths too. The refused flag
 * separates a directory that was turned down from an ordinary system error.
 */
#include "shell/update_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace shell {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::string errno_text(int err) { return std::system_category().message(err); }

std::filesystem::path update_dir_path() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset and gives /tmp/ravlo-update.
  std::filesystem::path base = tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
  return base / "ravlo-update";
}

app::Result<UniqueFd> open_update_dir(const std::filesystem::path& dir, bool create, std::string_view command,
                                      bool* refused) {
  if (refused) *refused = false;
  auto refuse = [&](std::string_view reason) {
    if (refused) *refused = true;
    return app::Error{std::string(command) + ": update directory " + dir.string() + " " + std::string(reason)};
  };
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) return app::Error{ec.message()};
    // An existing entry is no error here, whatever its kind; the open and the checks below judge
    // it.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return app::Error{errno_text(errno)};
  }
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // Saved at once because lstat may overwrite errno.
    int err = errno;
    struct stat st {};
    // This second look only words the refusal; the open has already failed.
    if ((err == ELOOP || err == ENOTDIR) && ::lstat(dir.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return refuse("is a symbolic link");
      if (!S_ISDIR(st.st_mode)) return refuse("is not a directory");
    }
    return app::Error{errno_text(err)};
  }
  // Judged on the open descriptor, so what was checked is what the files go into.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return app::Error{errno_text(errno)};
  if (!S_ISDIR(st.st_mode)) return refuse("is not a directory");
  if (st.st_uid != ::geteuid()) return refuse("belongs to another user");
  // Mode 0775 is narrowed to 0700, while 0755 is left as it is. The owner is checked first because
  // an ordinary user can change the mode only of what they own.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::fchmod(fd.get(), 0700) != 0)
    return refuse("is writable by others and cannot be restricted: " + errno_text(errno));
  return fd;
}

}  // namespace shell
