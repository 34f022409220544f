#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "peers/PseudoTerminalPair.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/SerialDeviceListing.hpp"

namespace quelvo::peers {

// A folder standing in for /dev, where a USB-serial adapter (a link to a pseudo-terminal) is
// plugged in and unplugged again.
class SerialDeviceFolder {
  public:
    SerialDeviceFolder();

    SerialDeviceListing listing() const;
    std::string path(const std::string& name = "ttyUSB0") const;
    const std::filesystem::path& folder() const { return folder_.path(); }

    PseudoTerminalPair& plugIn(const std::string& name = "ttyUSB0");
    void unplug(const std::string& name = "ttyUSB0");
    PseudoTerminalPair& line() { return *line_; }

  private:
    TemporaryFolder folder_;
    std::unique_ptr<PseudoTerminalPair> line_;
};

// The bytes a scoreboard console sends for a game clock at `seconds`.
std::string consoleFrame(int seconds);

}  // namespace quelvo::peers
