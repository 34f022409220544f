/*
 * Joins two sources behind one reader: selections and simulator settings pass straight to the
 * clock input, while the offered paths come from the shared device cache. Updates travel the other
 * way, from the input through the `deliver` callback.
 */
#include "assembly/ControllerClockInputReader.hpp"

#include <utility>

namespace quelvo {

// `devices_` must stay declared before `input_`, whose construction already reads the listing
// through it; `devices` must not be null.
ControllerClockInputReader::ControllerClockInputReader(
    std::shared_ptr<const CachedSerialDevices> devices, bool allowSimulator, Delivery deliver)
    : devices_(std::move(devices)),
      input_(
          allowSimulator,
          [deliver = std::move(deliver)](const ControllerClockUpdate& update) { deliver(update); },
          devices_->listing()) {}

ControllerClockReaderFactory ControllerClockInputReader::factory(
    std::shared_ptr<const CachedSerialDevices> devices) {
    // Each call makes a separate reader, and all of them share the one cache.
    return [devices = std::move(devices)](bool allowSimulator, Delivery deliver) {
        return std::make_shared<ControllerClockInputReader>(devices, allowSimulator,
                                                            std::move(deliver));
    };
}

void ControllerClockInputReader::select(std::string path, Uuid session) {
    input_.select(std::move(path), session);
}

void ControllerClockInputReader::configureSimulator(bool running, bool interrupted, bool looping,
                                                    std::optional<int> resetSeconds) {
    input_.configureSimulator(running, interrupted, looping, resetSeconds);
}

std::vector<std::string> ControllerClockInputReader::devicePaths() const {
    return devices_->paths();
}

}  // namespace quelvo
