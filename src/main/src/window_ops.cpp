#include "shell/window_ops.h"

#include <algorithm>
#include <cmath>

#include "shell/init_script.h"

namespace shell {
namespace {

int clamp_one(std::optional<double> value, int fallback, int low, int high) {
  // JSON carries no NaN, but a value that is not a number must not reach the window as one.
  double v = value && !std::isnan(*value) ? *value : fallback;
  return int(std::lround(std::clamp(v, double(low), double(high))));
}

bool label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::pair<int, int> clamp_window_size(std::optional<double> width, std::optional<double> height,
                                      const WindowSizeLimits& limits) {
  return {clamp_one(width, limits.default_width, limits.min_width, limits.max_width),
          clamp_one(height, limits.default_height, limits.min_height, limits.max_height)};
}

std::string clean_window_label(std::optional<std::string_view> label) {
  std::string out;
  // Bytes of a multi-byte character are never ASCII, so they drop out whole.
  for (char c : label.value_or(kDefaultWindowLabel)) {
    if (out.size() == kMaxLabelLength) break;
    if (label_char(c)) out += c;
  }
  if (out.empty()) out = kDefaultWindowLabel;
  return out;
}

std::optional<WindowOp> parse_window_op(std::string_view op) {
  if (op == "size") return WindowOp::Size;
  if (op == "close") return WindowOp::Close;
  if (op == "front") return WindowOp::Front;
  if (op == "framed") return WindowOp::Framed;
  if (op == "frameless") return WindowOp::Frameless;
  if (op == "maximize") return WindowOp::Maximize;
  if (op == "fullscreen") return WindowOp::Fullscreen;
  return std::nullopt;
}

std::string further_window_script(std::string_view panel_address, std::string_view bridge_script) {
  std::string script = "window.__RV_PANEL_URL=" + quoted_literal(panel_address) + ";\n";
  script += bridge_script;
  return script;
}

}  // namespace shell
