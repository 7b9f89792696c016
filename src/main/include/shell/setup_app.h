// The setup step: runs once on the main thread when the event loop starts, and builds the main window.
#pragma once

#include <string>

#include "app/app.h"
#include "app/result.h"

namespace shell {

inline constexpr const char* kMainLabel = "main";

app::Result<void> setup_app(app::App& app, const std::string& title, const std::string& start_address);

}  // namespace shell
