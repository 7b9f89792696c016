/*
 * Tells whether a window or a command call belongs to the application's own page: an https address
 * on the panel's host, in the window labelled "main". The overloads gather label and address and
 * leave the verdict to is_own_page_at, which answers false when an address is missing or does not
 * parse.
 */
#include "shell/own_page.h"

#include <build_values.h>
#include <url/url.h>

namespace shell {

bool is_own_page_at(std::string_view label, std::optional<std::string_view> current_address,
                    std::string_view panel_address) {
  auto panel = url::parse(panel_address);
  if (!panel || !current_address) return false;
  auto current = url::parse(*current_address);
  if (!current || current->scheme() != "https") return false;
  if (current->hostname() != panel->hostname()) return false;
  return label == "main";
}

bool is_own_page(const app::Window& window) {
  auto address = window.url();
  return is_own_page_at(window.label(), address ? std::optional<std::string_view>(*address) : std::nullopt,
                        build_values::panel_address);
}

// Window and calling frame must both pass, so a call from a subframe, or one made while the
// window's address is already foreign, is refused.
bool is_own_page(const app::CommandCall& call) {
  // The calling document's own address: the web view's may already be that of a load in progress.
  return call.from_main_frame && is_own_page(call.window) &&
         is_own_page_at(call.window.label(), call.frame_url, build_values::panel_address);
}

}  // namespace shell
