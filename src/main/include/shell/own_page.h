// Whether a call comes from the application's own page: the main window's top frame on the panel's host.
#pragma once

#include <optional>
#include <string_view>

#include "app/command.h"

namespace shell {

// The rule on plain values: label, the window's current address, the panel address.
bool is_own_page_at(std::string_view label, std::optional<std::string_view> current_address,
                    std::string_view panel_address);

bool is_own_page(const app::Window& window);

// A sub-frame never speaks for the page that holds it, whatever its address; and both the window and the
// calling document must be on the panel's host.
bool is_own_page(const app::CommandCall& call);

}  // namespace shell
