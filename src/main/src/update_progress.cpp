#include "shell/update_progress.h"

#include <algorithm>
#include <cmath>

namespace shell {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  double percent = std::round(double(received) / double(total) * 100.0);
  return std::int32_t(std::min(percent, 100.0));
}

std::string update_progress_json(const UpdateProgress& progress) {
  return "{\"received\":" + std::to_string(progress.received) + ",\"total\":" + std::to_string(progress.total) +
         ",\"percent\":" + std::to_string(progress.percent) + "}";
}

void emit_update_progress(const app::App& app, const UpdateProgress& progress) {
  app.emit_json_text(kUpdateProgressEvent, update_progress_json(progress));
}

}  // namespace shell
