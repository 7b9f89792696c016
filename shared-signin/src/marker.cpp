// The signed-out marker: a decimal count of Unix milliseconds that only ever grows.
#include "shared_signin/marker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include "shared_signin/record.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/text.h"

namespace shared_signin {
namespace {

constexpr char kMarkerName[] = "signed-out-at";

// Gives 0 for a marker that is absent, is a symbolic link or fails part way through reading, so
// callers see one value for "no usable marker".
std::int64_t read_marker(int dir_fd) {
  int fd = ::openat(dir_fd, kMarkerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  char buf[512];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return 0;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parse_signed_out_at(text);
}

}  // namespace

// The whole text must be one decimal number after trimming: "12x" stops short of the end and "
// 42\n" gives 42. Overflow gives 0 as well. The plus sign is dropped by hand because from_chars
// rejects it, while "-5" is read as -5.
std::int64_t parse_signed_out_at(std::string_view text) {
  if (!is_valid_utf8(text)) return 0;
  text = trim_white_space(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" is no number.
    if (!text.empty() && text.front() == '-') return 0;
  }
  if (text.empty()) return 0;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

// Opens the directory with false where the writer passes true, and reports 0 if that fails.
std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  auto opened = open_signin_dir(dir, false);
  if (!opened) return 0;
  return read_marker(opened.value().fd());
}

void write_signed_out_at(const std::filesystem::path& dir) {
  auto opened = open_signin_dir(dir, true);
  if (!opened) return;
  const int dir_fd = opened.value().fd();

  std::int64_t previous = read_marker(dir_fd);
  // At the very top of the range the value stays put rather than wrap around to a smaller one.
  std::int64_t floor = previous < INT64_MAX ? previous + 1 : INT64_MAX;
  // The clock may have been set back since the last write: with 1000 stored and the clock at 900,
  // 1001 is written. With the clock at 5000, 5000 wins.
  std::int64_t next = std::max(now_ms(), floor);

  int fd = ::openat(dir_fd, kMarkerName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string text = std::to_string(next) + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace shared_signin
