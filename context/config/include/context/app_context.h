// The application context: everything about the application that is fixed when it is built.
#pragma once

#include <memory>
#include <string_view>

#include "app/context.h"

namespace context {

inline constexpr std::string_view kProductName = "Ravlo-velquin";
inline constexpr std::string_view kConfigVersion = "1.0.0";
inline constexpr std::string_view kAuthors = "Ravlo";
inline constexpr std::string_view kDescription = "Ravlo desktop standalone \u2014 velquin";
inline constexpr std::string_view kCodeName = "ravlo_velquin";
inline constexpr std::string_view kFrontendLocation = "../dist-stub";
inline constexpr std::string_view kAppScheme = "ravlo-app";
inline constexpr std::string_view kGlobalApiObject = "__RAVLO_SHELL__";

// One straight pass over built-in constants: no file, network or environment access.
app::AppContext generate_context(std::shared_ptr<const app::AssetProvider> assets);

// The 32 x 32 RGBA default window icon, in the program's read-only data.
app::Image window_icon();

}  // namespace context
