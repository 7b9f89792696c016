// The one update download of the process, behind its lock. Each new download replaces the record.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "app/result.h"

namespace shell {

struct UpdateDownload {
  std::filesystem::path path;
  std::uint64_t total = 0;  // 0 when the page gave no size
  std::uint64_t received = 0;
};

class UpdateSlot {
 public:
  // The record while the lock is held. Leaving the scope by an exception marks the slot poisoned: the record may
  // be half-changed, so no later holder may trust it.
  class Held {
   public:
    Held(Held&& other) noexcept
        : slot_(std::exchange(other.slot_, nullptr)), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}
    Held& operator=(Held&&) = delete;
    ~Held() {
      if (slot_ && std::uncaught_exceptions() > exceptions_) slot_->poisoned_ = true;
    }

    std::optional<UpdateDownload>& download() { return slot_->download_; }

   private:
    friend class UpdateSlot;
    explicit Held(UpdateSlot& slot)
        : slot_(&slot), lock_(slot.mu_), exceptions_(std::uncaught_exceptions()) {}

    UpdateSlot* slot_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  // Fails with "state poisoned" once an earlier holder failed inside the lock.
  app::Result<Held> lock() {
    Held held(*this);
    if (poisoned_) return app::Error{"state poisoned"};
    return Held(std::move(held));
  }

  bool poisoned() {
    std::lock_guard guard(mu_);
    return poisoned_;
  }

 private:
  std::mutex mu_;
  bool poisoned_ = false;
  std::optional<UpdateDownload> download_;
};

}  // namespace shell
