// The three steps of an update, on the shared download state: begin a file, append Base64 pieces, start it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/result.h"
#include "shell/update_progress.h"
#include "shell/update_slot.h"

namespace shell {

// Cleans the name, makes the (checked) update directory, creates or empties the file in it (mode 0600, never
// through a link) and makes it the one download. Gives the file's path.
app::Result<std::filesystem::path> begin_update(UpdateSlot& slot, std::string_view filename, std::uint64_t total);

// Decodes the piece, then appends it to the download's file (never through a link) and counts it.
app::Result<UpdateProgress> append_update_chunk(UpdateSlot& slot, std::string_view data);

inline constexpr std::chrono::milliseconds kExitAfterInstall{900};

// Checks that the file is whole, starts it by its kind without waiting for it, and has `request_exit` called after
// `exit_delay`. Gives the started file's path.
app::Result<std::filesystem::path> install_update(UpdateSlot& slot, std::function<void()> request_exit,
                                                  std::chrono::milliseconds exit_delay = kExitAfterInstall);

}  // namespace shell
