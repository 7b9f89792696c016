// What the shell's sign-in integration tests share: the captured sign-in log, the keyring record,
// and a device lock held by another process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shared_signin/credential_store.h"
#include "shared_signin/record.h"

namespace signin_shell_test {

// Everything written to standard error (file descriptor 2) while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // Ends the capture (once) and gives what was written.
  std::string finish();

 private:
  int saved_ = -1;
  int file_ = -1;
  std::string text_;
};

// The record in the keyring, written whole; nothing when no valid record is stored.
void store_record(const shared_signin::SharedRecord& record);
std::optional<shared_signin::SharedRecord> stored_record();
void delete_record();

// A second process that holds the device lock of `dir` until it is released here.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& dir);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  bool holding_ = false;
};

}  // namespace signin_shell_test
