// Which address the main window opens: the first argument when it is an https page of the panel's host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/window.h"

namespace shell {

// args holds the program name first; only args[1] is ever looked at. Gives it unchanged, or panel_address.
std::string choose_start_address(const std::vector<std::string>& args, std::string_view panel_address);

// The main window's URL: an address beginning with "http" must parse (nothing otherwise); any other
// address means the embedded start page.
std::optional<app::WindowUrl> window_url_for(std::string_view address);

}  // namespace shell
