#pragma once

#include <string>
#include <string_view>

#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/LogoCache.hpp"
#include "graphics/StillImage.hpp"

namespace quelvo {

// The full-frame slates: standby, when no camera is on air, and the break slate of the waiting
// screen.
namespace SlateGraphics {

inline constexpr std::string_view standbyTitle = "ZORVANTA QUELVO";
inline constexpr std::string_view standbySubtitle = "Local program \u2022 Standby";

StillImage drawSlate();
StillImage drawBreakSlate(BreakMessage message, const BreakScreenDetails& details,
                          LogoCache& logos);

// The title without surrounding white space, or "Broadcast" when nothing is left.
std::string headline(const BreakScreenDetails& details);
// From 54 down in steps of 2 until the wrapped headline is at most 215 high; 28 at the least.
double headlineSize(std::string_view headline);

inline constexpr double headlineWidth = 860;
inline constexpr double headlineHeight = 215;

}  // namespace SlateGraphics

}  // namespace quelvo
