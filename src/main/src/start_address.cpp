/*
 * Picks the address to open and turns it into what the window loads. The first argument counts
 * only if it is https on the panel's host; otherwise the panel address is used.
 */
#include "shell/start_address.h"

#include <url/url.h>

namespace shell {

std::string choose_start_address(const std::vector<std::string>& args, std::string_view panel_address) {
  if (args.size() >= 2) {
    auto panel = url::parse(panel_address);
    auto first = url::parse(args[1]);
    if (panel && first && first->scheme() == "https" && first->has_host() && first->hostname() == panel->hostname())
      return args[1];
  }
  return std::string(panel_address);
}

std::optional<app::WindowUrl> window_url_for(std::string_view address) {
  // Only the prefix is tested: "httpx" comes here too and gives nullopt because it does not parse,
  // while "app" loads the bundled index.html.
  if (address.size() >= 4 && address.substr(0, 4) == "http") {
    auto parsed = url::parse(address);
    if (!parsed) return std::nullopt;
    return app::WindowUrl::external(std::string(parsed->href()));
  }
  return app::WindowUrl::app_path("index.html");
}

}  // namespace shell
