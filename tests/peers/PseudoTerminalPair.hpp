#pragma once

#include <chrono>
#include <string>

namespace quelvo::peers {

// A pseudo-terminal pair standing in for a serial device: the code under test opens
// `devicePath()` as it would open a port under /dev, and the test writes what the console sends.
class PseudoTerminalPair {
  public:
    PseudoTerminalPair();
    ~PseudoTerminalPair();
    PseudoTerminalPair(const PseudoTerminalPair&) = delete;
    PseudoTerminalPair& operator=(const PseudoTerminalPair&) = delete;

    const std::string& devicePath() const { return devicePath_; }

    // Writes all of `bytes` to the device side, as the console would.
    void send(const std::string& bytes);
    // Reads what the device side wrote, waiting at most `timeout` for the first byte.
    std::string receive(std::chrono::milliseconds timeout);
    // Hangs up the console side, as unplugging the cable does.
    void hangUp();

  private:
    int controller_ = -1;
    int device_ = -1;
    std::string devicePath_;
};

}  // namespace quelvo::peers
