#include "shared_signin/log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace shared_signin {

void signin_log(std::string_view message) {
  // One write per line, so lines of concurrent jobs never interleave.
  std::string line;
  line.reserve(message.size() + 16);
  line += "[ravlo-signin] ";
  line += message;
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace shared_signin
