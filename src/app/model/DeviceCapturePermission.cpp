/*
 * Tests access by opening each chosen device on the worker pool; the awaiting caller gets one
 * answer for the whole list.
 */
#include "model/DeviceCapturePermission.hpp"

#include <algorithm>
#include <utility>

namespace quelvo {

Task<bool> DeviceCapturePermission::authorize(CaptureMediaType type,
                                              std::vector<std::string> devices) {
    auto check = [this, type, devices = std::move(devices)] {
        // Stops at the first refusal; an empty list is allowed.
        return std::all_of(devices.begin(), devices.end(),
                           [&](const std::string& device) { return mayOpen(type, device); });
    };
    co_return co_await onPool(workers_, std::move(check));
}

bool DeviceCapturePermission::mayOpen(CaptureMediaType type, const std::string& device) const {
    try {
        if (type == CaptureMediaType::video) {
            video_.open(device);
        } else {
            audio_.open(device);
        }
    } catch (const CaptureAccessDenied&) {
        // Only a denial counts as refusal; other QuelvoErrors fall through to true.
        return false;
    } catch (const QuelvoError&) {
    }
    return true;
}

}  // namespace quelvo
