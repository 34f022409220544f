#pragma once

#include <optional>
#include <string>

namespace quelvo {

// Which clip slots (0...3) play or prepare, and the last clip problem for the operator.
struct ClipPlayoutStatus {
    std::optional<int> visualSlot;
    std::optional<int> audioSlot;
    std::optional<int> preparingVisual;
    std::optional<int> preparingAudio;
    std::optional<std::string> issue;

    bool hasVisual() const { return visualSlot || preparingVisual; }
    bool isActive(int slot) const { return visualSlot == slot || audioSlot == slot; }
    bool isPreparing(int slot) const { return preparingVisual == slot || preparingAudio == slot; }

    bool operator==(const ClipPlayoutStatus&) const = default;
};

}  // namespace quelvo
