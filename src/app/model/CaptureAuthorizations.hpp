#pragma once

#include <optional>
#include <string>

namespace quelvo {

// Declared only, so that the program's header does not pull in the capture layer.
enum class CaptureMediaType;

// Whether the last inputs applied could capture from their cameras and microphones, for the
// support report. Linux asks no consent of its own: the answer is whether the devices opened.
struct CaptureAuthorizations {
    std::optional<bool> camera;
    std::optional<bool> microphone;

    void note(CaptureMediaType type, bool allowed);
    // "not requested" until asked, then "allowed" or "denied".
    static std::string status(const std::optional<bool>& allowed) {
        if (!allowed) return "not requested";
        return *allowed ? "allowed" : "denied";
    }
};

}  // namespace quelvo
