/*
 * Wraps the embedded pixels as an image; 32 x 32 at four bytes each needs 4096 bytes.
 */
#include "context/app_context.h"

namespace embedded {
extern const unsigned char window_icon_rgba[];
extern const std::size_t window_icon_rgba_size;
}  // namespace embedded

namespace context {

app::Image window_icon() { return {32, 32, {embedded::window_icon_rgba, embedded::window_icon_rgba_size}}; }

}  // namespace context
