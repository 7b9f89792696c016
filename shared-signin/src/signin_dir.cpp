// Where the shells of one user meet. The directory may lie in the shared temporary directory under
// a name anyone can guess, so it is only used once it is known to be a real directory of ours.
#include "shared_signin/signin_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "shared_signin/text.h"

namespace shared_signin {
namespace {

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::string describe(const std::filesystem::path& dir, const std::string& what) {
  return "sign-in directory " + dir.string() + ": " + what;
}

}  // namespace

std::uint32_t home_hash(std::string_view home) {
  std::uint32_t hash = 0x84222325u;
  if (!is_valid_utf8(home)) return hash;
  for (unsigned char byte : home) {
    hash ^= byte;
    hash *= 0x1B3u;
  }
  return hash;
}

std::filesystem::path signin_dir() {
  if (const char* explicit_dir = non_empty_env("RAVLO_SIGNIN_DIR")) return std::filesystem::path(explicit_dir);

  std::filesystem::path base;
  if (const char* runtime = non_empty_env("XDG_RUNTIME_DIR")) {
    base = runtime;
  } else if (const char* tmp = non_empty_env("TMPDIR")) {
    base = tmp;
  } else {
    base = "/tmp";
  }
  const char* home = std::getenv("HOME");
  char name[32];
  std::snprintf(name, sizeof name, "ravlo-signin-%08x", home_hash(home != nullptr ? home : ""));
  return base / name;
}

SigninDirHandle& SigninDirHandle::operator=(SigninDirHandle&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

SigninDirHandle::~SigninDirHandle() {
  if (fd_ >= 0) ::close(fd_);
}

Result<SigninDirHandle, std::string> open_signin_dir(const std::filesystem::path& dir, bool create) {
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return err(describe(dir, ec.message()));
  }
  // O_NOFOLLOW refuses a link planted in place of the directory; the descriptor then pins the
  // directory that was checked, so later file operations cannot be redirected.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == ELOOP || e == ENOTDIR) return err(describe(dir, "not a directory (a symbolic link or another file)"));
    return err(describe(dir, std::strerror(e)));
  }
  SigninDirHandle handle(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return err(describe(dir, std::strerror(errno)));
  if (!S_ISDIR(st.st_mode)) return err(describe(dir, "not a directory"));
  if (st.st_uid != ::geteuid()) return err(describe(dir, "owned by another user"));
  // Shells that share the directory expect 0700; a failure to set it changes nothing else.
  if ((st.st_mode & 07777) != 0700) (void)::fchmod(fd, 0700);
  return handle;
}

}  // namespace shared_signin
