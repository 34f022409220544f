/*
 * Imitates hot-plugging by adding and removing a symbolic link to a pseudo-terminal in a temporary
 * folder.
 */
#include "peers/SerialDeviceFolder.hpp"

#include "games/ClockSimulator.hpp"

namespace quelvo::peers {

namespace fs = std::filesystem;

SerialDeviceFolder::SerialDeviceFolder() {
    fs::permissions(folder_.path(), fs::perms(0755));
}

SerialDeviceListing SerialDeviceFolder::listing() const {
    return {folder_.path().string(), {"ttyUSB", "ttyACM"}};
}

std::string SerialDeviceFolder::path(const std::string& name) const {
    return (folder_.path() / name).string();
}

PseudoTerminalPair& SerialDeviceFolder::plugIn(const std::string& name) {
    // Replaces any earlier line, so references handed out before become invalid.
    line_ = std::make_unique<PseudoTerminalPair>();
    fs::create_symlink(line_->devicePath(), path(name));
    return *line_;
}

void SerialDeviceFolder::unplug(const std::string& name) {
    // The name disappears before the hang-up, so a reader that reacts to it by looking again no
    // longer finds the device. Needs an earlier plugIn.
    fs::remove(path(name));
    line_->hangUp();
}

std::string consoleFrame(int seconds) {
    ClockSimulator simulator;
    simulator.reset(seconds, 0);
    const auto packet = simulator.packet(0);
    return {packet->begin(), packet->end()};
}

}  // namespace quelvo::peers
