// The one update download of the process, behind its lock. Each new download replaces the record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

namespace shell {

struct UpdateDownload {
  std::filesystem::path path;
  std::uint64_t total = 0;  // 0 when the page gave no size
  std::uint64_t received = 0;
};

struct UpdateSlot {
  std::mutex mu;
  // Set when a holder failed inside the lock; the record can no longer be trusted.
  bool poisoned = false;
  std::optional<UpdateDownload> download;
};

}  // namespace shell
