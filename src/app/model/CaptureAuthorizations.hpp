#pragma once

#include <optional>
#include <string>

#include "capture/DeviceCapture.hpp"

namespace quelvo {

// Whether the last inputs applied could capture from their cameras and microphones, for the
// support report. Linux asks no consent of its own: the answer is whether the devices opened.
struct CaptureAuthorizations {
    std::optional<bool> camera;
    std::optional<bool> microphone;

    void note(CaptureMediaType type, bool allowed) {
        (type == CaptureMediaType::video ? camera : microphone) = allowed;
    }
    // "not requested" until asked, then "allowed" or "denied".
    static std::string status(const std::optional<bool>& allowed) {
        if (!allowed) return "not requested";
        return *allowed ? "allowed" : "denied";
    }
};

}  // namespace quelvo
