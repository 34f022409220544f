#pragma once

#include <termios.h>

#include <string>
#include <variant>

#include "platform/FileDescriptor.hpp"

namespace quelvo {

// A serial device opened for reading only: raw 8N1 at the given speed, modem lines ignored, no
// flow control, held exclusively (TIOCEXCL against other openers, flock against other lockers).
// The settings the port had before are put back, and the exclusivity given up, when it closes.
class SerialPort {
  public:
    enum class Failure {
        // Another process holds the port (exclusive mode or the lock).
        inUse,
        cannotOpen,
        cannotReadSettings,
        cannotConfigure,
    };

    static std::variant<SerialPort, Failure> open(const std::string& path, speed_t speed);

    SerialPort(SerialPort&& other) noexcept = default;
    SerialPort& operator=(SerialPort&& other) noexcept;
    ~SerialPort();

    // Non-blocking, close-on-exec.
    int descriptor() const { return descriptor_.get(); }

  private:
    SerialPort(FileDescriptor descriptor, const termios& saved)
        : descriptor_(std::move(descriptor)), saved_(saved) {}
    void release();

    FileDescriptor descriptor_;
    termios saved_{};
};

}  // namespace quelvo
