#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quelvo {

enum class CapturePixelFormat { mjpeg, yuyv, nv12, bgra };

// One captured picture as the device delivered it, copied out of the driver's buffer. Copies
// share the bytes; conversion to BGRA happens only for the frames a tick uses.
struct CapturedVideoFrame {
    CapturePixelFormat format = CapturePixelFormat::bgra;
    int width = 0;
    int height = 0;
    // Bytes per line of the first plane; unused for MJPEG.
    int stride = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    // Scales and converts into a BGRA destination of the given size. Throws QuelvoError when
    // the bytes do not hold a picture of the declared format and size.
    void convertToBGRA(std::uint8_t* destination, int destinationStride, int destinationWidth,
                       int destinationHeight) const;
};

}  // namespace quelvo
