/*
 * Writes the message and a newline to stderr, then ends the process with status 1, skipping exit
 * handlers and static destructors.
 */
#include "app/fatal.h"

#include <unistd.h>

#include <cstdio>

namespace app {

void fatal(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  _exit(1);
}

}  // namespace app
