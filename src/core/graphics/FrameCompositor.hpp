#pragma once

#include <cstdint>

#include "graphics/FrameGeometry.hpp"
#include "graphics/StillImage.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// The per-tick pixel work on program frames: fills, scaled camera pictures and cached graphics
// blended over only the rectangle they painted. Rectangles are in pixel rows (top-down).
namespace FrameCompositor {

inline constexpr std::uint32_t opaqueBlack = 0xff000000;
inline constexpr std::uint32_t opaqueWhite = 0xffffffff;

void fill(ProgramFrame& target, const FrameGeometry::PixelRect& rect, std::uint32_t argb);
// The whole opaque source scaled onto the rectangle, which must lie inside the target: exact
// for graphics and pages, whose flat colours must stay as drawn.
void scale(const ProgramFrame& source, ProgramFrame& target, const FrameGeometry::PixelRect& rect);
// The same for a camera's picture, in about half the time: within two levels per channel of
// exact, which no viewer sees after the encoder, and opaque.
void scalePicture(const ProgramFrame& source, ProgramFrame& target,
                  const FrameGeometry::PixelRect& rect);
// The graphic's painted area blended over the target; copied when it is opaque.
void composite(const StillImage& image, ProgramFrame& target);
// The source unscaled with its lower-left corner on the target's, black where it does not
// reach, cut where it overhangs.
void place(const ProgramFrame& source, ProgramFrame& target);

}  // namespace FrameCompositor

}  // namespace quelvo
