#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Uuid.hpp"
#include "clock/ControllerClockUpdate.hpp"
#include "platform/SerialDeviceListing.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {

// Reads the game clock that a scoreboard controller sends on its serial output (or the built-in
// simulated console) and reports it, at most four times a second and only when something
// changed, as ControllerClockUpdate values. Everything runs on its own serial queue; no failure
// reaches the caller: each becomes a status, and a closed port is tried again every 3 seconds.
class ControllerClockInput {
  public:
    // The source identifier of the simulated console.
    static constexpr const char* simulatorPath = "quelvo-diagnostic-clock";
    static constexpr const char* queueLabel = "quelvo.controller-clock";

    // Called on the input's queue.
    using Deliver = std::function<void(const ControllerClockUpdate&)>;

    // Nothing runs until the first select. `devices` is where ports may be chosen from.
    ControllerClockInput(bool allowSimulator, Deliver deliver, SerialDeviceListing devices = {});
    // Stops the status loop, puts the port's settings back and closes it before returning.
    ~ControllerClockInput();
    ControllerClockInput(const ControllerClockInput&) = delete;
    ControllerClockInput& operator=(const ControllerClockInput&) = delete;

    // The source to read: empty (off), simulatorPath, or a device path. Returns at once; calls
    // are applied in their order.
    void select(std::string path, Uuid session);
    // Drives the simulated console while it is the source; the reset value is clamped to 0 ...
    // 5999 seconds and restarts the countdown.
    void configureSimulator(bool running, bool interrupted, bool looping,
                            std::optional<int> resetSeconds);

  private:
    class State;

    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
