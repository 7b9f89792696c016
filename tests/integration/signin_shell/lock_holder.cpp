// lock_holder DIR: takes the device lock of DIR, prints "held", keeps it until its standard input
// ends, then releases it. Another process of the same user, as the sign-in sees it.
#include <unistd.h>

#include <cstdio>
#include <variant>

#include "shared_signin/device_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lock_holder DIR\n");
    return 2;
  }
  auto outcome = shared_signin::acquire_device_lock(argv[1], std::chrono::seconds(10));
  auto* lock = std::get_if<shared_signin::DeviceLock>(&outcome);
  if (lock == nullptr) return 3;
  std::printf("held\n");
  std::fflush(stdout);
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  lock->release();
  return 0;
}
