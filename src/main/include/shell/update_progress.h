// Progress of an update download, as pages see it in the event "ravlo://update-progress".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/app.h"

namespace shell {

inline constexpr std::string_view kUpdateProgressEvent = "ravlo://update-progress";

struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::int32_t percent = -1;
};

// -1 without a total; otherwise received / total * 100, halves away from zero, at most 100.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// Compact, members in the order "received", "total", "percent".
std::string update_progress_json(const UpdateProgress& progress);

// To every page that listens; a failure to deliver is not the download's concern.
void emit_update_progress(const app::App& app, const UpdateProgress& progress);

}  // namespace shell
