// A process of the device-lock tests.
//   lock_contender DIR ROUNDS   take and release the lock ROUNDS times; while holding it, check
//                               that no one else holds it and add one to DIR/count
//   lock_contender DIR hold     take the lock, print "held", then wait to be killed
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "shared_signin/device_lock.h"

namespace fs = std::filesystem;
using namespace shared_signin;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lock_contender DIR ROUNDS|hold\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const fs::path lock_dir = dir / "lock";
  if (std::strcmp(argv[2], "hold") == 0) {
    LockOutcome outcome = acquire_device_lock(lock_dir, std::chrono::seconds(10));
    if (!std::holds_alternative<DeviceLock>(outcome)) return 3;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) ::pause();
  }

  const int rounds = std::atoi(argv[2]);
  const fs::path inside = dir / "inside";
  const fs::path count = dir / "count";
  for (int i = 0; i < rounds; ++i) {
    LockOutcome outcome = acquire_device_lock(lock_dir, std::chrono::seconds(120));
    if (!std::holds_alternative<DeviceLock>(outcome)) {
      std::fprintf(stderr, "lock_contender: round %d: lock not taken\n", i);
      return 4;
    }
    // Exclusive creation fails if another holder is inside at the same time.
    int fd = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      std::fprintf(stderr, "lock_contender: round %d: two holders at once\n", i);
      return 5;
    }
    ::close(fd);
    long n = 0;
    {
      std::ifstream in(count);
      in >> n;
    }
    {
      std::ofstream out(count, std::ios::trunc);
      out << n + 1 << '\n';
    }
    ::unlink(inside.c_str());
    std::get<DeviceLock>(outcome).release();
  }
  return 0;
}
