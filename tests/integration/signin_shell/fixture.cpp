/*
 * Captures standard error in a temporary file, reads and writes the shared record in the keyring,
 * and has a second process hold a device lock. A capture swaps file descriptor 2 and puts it back
 * in finish(), which the destructor also calls. The lock holder is steered through two pipes: one
 * reports that the lock is held, and closing the other tells the process to release it.
 */
#include "fixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <variant>
#include <vector>

extern char** environ;

namespace signin_shell_test {

StderrCapture::StderrCapture() {
  // Text still buffered from before belongs to the old standard error, so it is written out before
  // the descriptor changes.
  std::fflush(stderr);
  char path[] = "/tmp/signin-shell-stderr.XXXXXX";
  file_ = ::mkstemp(path);
  if (file_ < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(path);
  saved_ = ::dup(STDERR_FILENO);
  ::dup2(file_, STDERR_FILENO);
}

std::string StderrCapture::finish() {
  // saved_ is negative once the capture has ended, so a second call, such as the destructor's,
  // only returns the text.
  if (saved_ < 0) return text_;
  // Buffered text has to reach the file before descriptor 2 points back to the old target.
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  saved_ = -1;
  ::lseek(file_, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(file_, buf, sizeof buf)) > 0) text_.append(buf, static_cast<std::size_t>(n));
  ::close(file_);
  file_ = -1;
  return text_;
}

StderrCapture::~StderrCapture() { finish(); }

void store_record(const shared_signin::SharedRecord& record) {
  auto stored = shared_signin::store_shared_record(shared_signin::vault_target(), shared_signin::shared_record_to_json(record));
  if (!stored) throw std::runtime_error("cannot store the test record: " + stored.error().text);
}

std::optional<shared_signin::SharedRecord> stored_record() {
  auto loaded = shared_signin::load_shared_record(shared_signin::vault_target());
  // A record is returned and a store error throws; any other outcome counts as no record.
  if (auto* record = std::get_if<shared_signin::SharedRecord>(&loaded)) return *record;
  if (auto* error = std::get_if<shared_signin::StoreError>(&loaded))
    throw std::runtime_error("cannot read the keyring: " + error->text);
  return std::nullopt;
}

void delete_record() {
  if (!shared_signin::delete_shared_record(shared_signin::vault_target()))
    throw std::runtime_error("cannot delete the test record");
}

LockHolder::LockHolder(const std::filesystem::path& dir) {
  int down[2], up[2];
  if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, down[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, up[1], STDOUT_FILENO);
  // The child must not keep its copy of down[1]: its input would then never end when the parent
  // closes to_child_, and the destructor would wait forever.
  for (int fd : {down[0], down[1], up[0], up[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::string program = SIGNIN_SHELL_LOCK_HOLDER;
  std::string where = dir.string();
  std::vector<char*> argv{program.data(), where.data(), nullptr};
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(down[0]);
  ::close(up[1]);
  to_child_ = down[1];
  if (rc != 0) {
    pid_ = -1;
    ::close(up[0]);
    return;
  }
  char line[16] = {};
  // This blocks until the holder reports or ends. If it ends without the lock, the read gives 0
  // and holding_ stays false.
  ssize_t n = ::read(up[0], line, sizeof line - 1);
  ::close(up[0]);
  holding_ = n > 0 && std::string(line, static_cast<std::size_t>(n)).rfind("held", 0) == 0;
}

LockHolder::~LockHolder() {
  // Closing its input tells the holder to release the lock and end.
  if (to_child_ >= 0) ::close(to_child_);
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace signin_shell_test
