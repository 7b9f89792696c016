#include "shell/update_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "shell/update_base64.h"
#include "shell/update_dir.h"
#include "shell/update_launch.h"
#include "shell/update_name.h"

namespace shell {
namespace {

app::Result<void> write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return app::Error{errno_text(errno)};
    }
    data += n;
    size -= std::size_t(n);
  }
  return {};
}

}  // namespace

app::Result<std::filesystem::path> begin_update(UpdateSlot& slot, std::string_view filename, std::uint64_t total) {
  auto checked = check_installer_name(filename);
  if (!checked) return app::Error{checked.error()};
  const std::string& name = checked.value().name;

  auto dir_path = update_dir_path();
  auto dir = open_update_dir(dir_path, true, "ravlo_update_begin");
  if (!dir) return app::Error{dir.error()};
  // Never through a link, and readable by this user alone.
  UniqueFd file(::openat(dir.value().get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                         0600));
  if (!file) return app::Error{errno_text(errno)};
  file = UniqueFd();

  auto held = slot.lock();
  if (!held) return app::Error{held.error()};
  auto path = dir_path / name;
  held.value().download() = UpdateDownload{path, total, 0};
  return path;
}

app::Result<UpdateProgress> append_update_chunk(UpdateSlot& slot, std::string_view data) {
  // Decoded before the lock, so a bad piece touches neither the file nor the record.
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(update_base64_capacity(data.size()));
  auto size = decode_update_base64(data, {bytes.get(), update_base64_capacity(data.size())});
  if (!size) return app::Error{"bad base64"};

  auto locked = slot.lock();
  if (!locked) return app::Error{locked.error()};
  auto held = std::move(locked.value());
  auto& download = held.download();
  if (!download) return app::Error{"no download in progress"};

  auto dir = open_update_dir(download->path.parent_path(), false, "ravlo_update_chunk");
  if (!dir) return app::Error{dir.error()};
  // Appends to the file that begin made; a missing file is not made again.
  UniqueFd file(::openat(dir.value().get(), download->path.filename().c_str(),
                         O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (!file) return app::Error{errno_text(errno)};
  if (auto written = write_all(file.get(), bytes.get(), *size); !written) return app::Error{written.error()};
  download->received += *size;
  return UpdateProgress{download->received, download->total, update_percent(download->received, download->total)};
}

app::Result<std::filesystem::path> install_update(UpdateSlot& slot, std::function<void()> request_exit,
                                                  std::chrono::milliseconds exit_delay) {
  UpdateDownload download;
  {
    auto locked = slot.lock();
    if (!locked) return app::Error{locked.error()};
    auto held = std::move(locked.value());
    if (!held.download()) return app::Error{"no download in progress"};
    download = *held.download();
  }

  // The installer runs only out of the checked directory, and only when it is the plain file that was written.
  bool refused = false;
  auto dir = open_update_dir(download.path.parent_path(), false, "ravlo_update_install", &refused);
  if (!dir) return app::Error{refused ? dir.error() : "incomplete download"};
  const std::string name = download.path.filename().string();
  UniqueFd file(::openat(dir.value().get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
      std::uint64_t(st.st_size) != download.received)
    return app::Error{"incomplete download"};
  if (download.total != 0 && download.total != download.received) return app::Error{"size mismatch"};

  const std::string path = download.path.string();
  std::vector<std::string> argv;
  bool search_path = false;
  switch (installer_kind(name).value_or(InstallerKind::Deb)) {
    case InstallerKind::Exe:
    case InstallerKind::Msi:
      argv = {path, "/S", "/UPDATE", "/R"};
      break;
    case InstallerKind::AppImage:
      // Executable for this user alone; a failure shows up as the start's own error.
      (void)::fchmod(file.get(), 0700);
      argv = {path};
      break;
    case InstallerKind::Deb:
      argv = {"xdg-open", path};
      search_path = true;
      break;
  }
  file = UniqueFd();

  auto started = start_detached(argv, search_path);
  if (!started) return app::Error{"Failed to start installer: " + started.error()};
  call_after(exit_delay, std::move(request_exit));
  return download.path;
}

}  // namespace shell
