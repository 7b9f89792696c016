/*
 * Gives asset paths a leading slash: "index.html" becomes "/index.html", and an empty path becomes
 * "/".
 */
#include "app/context.h"

namespace app {

std::string asset_key(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return "/" + std::string(path);
}

}  // namespace app
