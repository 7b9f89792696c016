// What the window commands decide before touching a window: sizes, labels, ops and the script of a
// further window. Pure functions, so that every rule can be checked without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

// Logical pixels. A request outside the range is brought into it; a missing value takes the default.
struct WindowSizeLimits {
  int default_width;
  int default_height;
  int min_width;
  int min_height;
  int max_width;
  int max_height;
};

// Resizing an existing window may go smaller than a new window may start.
inline constexpr WindowSizeLimits kResizeLimits{1280, 800, 320, 240, 7680, 4320};
inline constexpr WindowSizeLimits kNewWindowLimits{1280, 800, 480, 360, 7680, 4320};

// (width, height) within the limits, each rounded to whole pixels.
std::pair<int, int> clamp_window_size(std::optional<double> width, std::optional<double> height,
                                      const WindowSizeLimits& limits);

inline constexpr std::string_view kDefaultWindowLabel = "ravlo-game";
inline constexpr std::size_t kMaxLabelLength = 48;
// The product word in Persian script.
inline constexpr std::string_view kDefaultWindowTitle = "\u0631\u0627\u0648\u0644\u0648";

// Keeps ASCII letters, digits, "_" and "-", at most 48 of them; the default label when none is left.
std::string clean_window_label(std::optional<std::string_view> label);

enum class WindowOp { Size, Close, Front, Framed, Frameless, Maximize, Fullscreen };

// Compared exactly: "Size" is no op.
std::optional<WindowOp> parse_window_op(std::string_view op);

// A further window's script: the panel address for the page, then the bridge script unchanged.
std::string further_window_script(std::string_view panel_address, std::string_view bridge_script);

}  // namespace shell
