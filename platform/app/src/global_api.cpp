/*
 * Gives the embedded script bytes as a string view without copying them; the stored size sets its
 * end, not a terminating zero.
 */
#include "app/global_api.h"

#include <cstddef>

namespace embedded {
extern const unsigned char global_api_js[];
extern const std::size_t global_api_js_size;
}  // namespace embedded

namespace app {

std::string_view global_api_bundle() {
  return {reinterpret_cast<const char*>(embedded::global_api_js), embedded::global_api_js_size};
}

}  // namespace app
