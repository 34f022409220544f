#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assembly/CachedSerialDevices.hpp"
#include "clock/ControllerClockInput.hpp"
#include "model/ControllerClockReader.hpp"

namespace quelvo {

// The model's clock reader over the serial clock input. Choices go to the input's own queue,
// which delivers its updates there; the devices offered are the cached listing's, so choosing
// never reads the device folder on the main executor, and the input opens only ports of the
// same folder.
class ControllerClockInputReader final : public ControllerClockReader {
  public:
    ControllerClockInputReader(std::shared_ptr<const CachedSerialDevices> devices,
                               bool allowSimulator, Delivery deliver);

    // Readers over `devices`, made when the model first needs one.
    static ControllerClockReaderFactory factory(std::shared_ptr<const CachedSerialDevices> devices);

    void select(std::string path, Uuid session) override;
    void configureSimulator(bool running, bool interrupted, bool looping,
                            std::optional<int> resetSeconds) override;
    std::vector<std::string> devicePaths() const override;

  private:
    std::shared_ptr<const CachedSerialDevices> devices_;
    ControllerClockInput input_;
};

}  // namespace quelvo
