#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace quelvo {

// The program's three camera slots; the raw value is the slot's index.
enum class CameraSlot : std::int32_t { one = 0, two = 1, three = 2 };

namespace CameraSlots {

inline constexpr std::array<CameraSlot, 3> allCases{CameraSlot::one, CameraSlot::two,
                                                    CameraSlot::three};

inline constexpr std::int32_t rawValue(CameraSlot slot) {
    return static_cast<std::int32_t>(slot);
}
inline constexpr std::size_t index(CameraSlot slot) {
    return static_cast<std::size_t>(slot);
}

// No slot for a raw value outside 0...2.
std::optional<CameraSlot> fromRawValue(std::int64_t raw);

// "Camera 1", "Camera 2", "Camera 3".
std::string title(CameraSlot slot);

// The first of preferred, one, two, three that is not the active slot and is ready.
std::optional<CameraSlot> insetCandidate(CameraSlot preferred, CameraSlot active,
                                         const std::set<CameraSlot>& ready);

}  // namespace CameraSlots

}  // namespace quelvo
