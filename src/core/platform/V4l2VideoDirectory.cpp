/*
 * Offers the lister's nodes as capture devices, opens one by its identifier, and builds such
 * identifiers from udev properties.
 */
#include "platform/V4l2VideoDirectory.hpp"

#include "platform/V4l2Camera.hpp"

namespace quelvo {

std::vector<CaptureDevice> V4l2VideoDirectory::devices() {
    std::vector<CaptureDevice> devices;
    for (auto& node : lister_.list()) devices.push_back(std::move(node.device));
    return devices;
}

std::unique_ptr<VideoCaptureDevice> V4l2VideoDirectory::open(const std::string& id) {
    // Listed afresh, so a device that has left since devices() gives null, while a failure to open
    // a present one throws from V4l2Camera.
    for (const auto& node : lister_.list()) {
        if (node.device.id == id) {
            return std::make_unique<V4l2Camera>(io_, node.devnode, node.device.name);
        }
    }
    return nullptr;
}

std::unique_ptr<DeviceWatch> V4l2VideoDirectory::watch(DeviceChangeHandler onChange) {
    return lister_.watch(std::move(onChange));
}

std::optional<std::string> videoDeviceIdentifier(
    const std::map<std::string, std::string>& properties, const std::string& index) {
    auto value = [&](const char* key) -> std::string {
        auto found = properties.find(key);
        return found == properties.end() ? std::string() : found->second;
    };
    if (value("ID_V4L_CAPABILITIES").find(":capture:") == std::string::npos) return std::nullopt;
    std::string base;
    // ID_SERIAL may hold just maker and model, alike for two equal cameras; ID_SERIAL_SHORT shows
    // that a real serial is part of it.
    if (!value("ID_SERIAL_SHORT").empty() && !value("ID_SERIAL").empty()) {
        base = "serial:" + value("ID_SERIAL");
    } else if (!value("ID_PATH").empty()) {
        base = "path:" + value("ID_PATH");
    } else {
        return std::nullopt;
    }
    // ID_SERIAL Cam_42 with an empty index gives v4l2:serial:Cam_42:0.
    return "v4l2:" + base + ":" + (index.empty() ? "0" : index);
}

}  // namespace quelvo
