#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.hpp"
#include "clock/ControllerClockUpdate.hpp"

namespace quelvo {

// The scoreboard controller's clock reader. It works on a serial queue of its own: every call
// returns at once, and updates are delivered on that queue.
class ControllerClockReader {
  public:
    using Delivery = std::function<void(ControllerClockUpdate)>;

    virtual ~ControllerClockReader() = default;

    // Closes the current source and reads `path` for `session`; an empty path reports "Off".
    virtual void select(std::string path, Uuid session) = 0;
    // Applies the simulated clock's settings; without a simulator it does nothing.
    virtual void configureSimulator(bool running, bool interrupted, bool looping,
                                    std::optional<int> resetSeconds) = 0;
    // The serial devices of the reader's latest listing.
    virtual std::vector<std::string> devicePaths() const = 0;
};

// Makes the reader on first use; `allowSimulator` lets it play the simulated clock.
using ControllerClockReaderFactory = std::function<std::shared_ptr<ControllerClockReader>(
    bool allowSimulator, ControllerClockReader::Delivery deliver)>;

}  // namespace quelvo
