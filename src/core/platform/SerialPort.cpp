/*
 * Opens a serial line for reading in raw mode, keeps other users off it and puts its earlier
 * settings back on release. open() takes the lock before it reads or changes any setting, and each
 * early return closes the descriptor through its owner.
 */
#include "platform/SerialPort.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace quelvo {
namespace {

termios rawSettings(termios settings, speed_t speed) {
    cfmakeraw(&settings);
    // CSIZE is a field of several bits, so it is cleared before CS8 is set. Without HUPCL, closing
    // does not drop the modem lines.
    settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS | HUPCL);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    cfsetspeed(&settings, speed);
    return settings;
}

}  // namespace

std::variant<SerialPort, SerialPort::Failure> SerialPort::open(const std::string& path,
                                                               speed_t speed) {
    // O_NONBLOCK keeps the open from waiting for a carrier.
    FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // An exclusive terminal refuses every other opener but root with EBUSY.
    if (!descriptor.valid()) return errno == EBUSY ? Failure::inUse : Failure::cannotOpen;
    if (flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Failure::inUse : Failure::cannotConfigure;
    }
    termios saved{};
    if (tcgetattr(descriptor.get(), &saved) != 0) return Failure::cannotReadSettings;
    const termios settings = rawSettings(saved, speed);
    if (ioctl(descriptor.get(), TIOCEXCL) != 0) return Failure::cannotConfigure;
    if (tcsetattr(descriptor.get(), TCSANOW, &settings) != 0) {
        // Exclusive mode belongs to the terminal, not to this descriptor, so it is undone
        // explicitly.
        ioctl(descriptor.get(), TIOCNXCL);
        return Failure::cannotConfigure;
    }
    return SerialPort(std::move(descriptor), saved);
}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        // The line held so far gets its own settings back before saved_ is overwritten.
        release();
        descriptor_ = std::move(other.descriptor_);
        saved_ = other.saved_;
    }
    return *this;
}

SerialPort::~SerialPort() {
    release();
}

void SerialPort::release() {
    if (!descriptor_.valid()) return;
    // A hung-up line may refuse both; closing still ends the lock.
    tcsetattr(descriptor_.get(), TCSANOW, &saved_);
    ioctl(descriptor_.get(), TIOCNXCL);
    descriptor_.close();
}

}  // namespace quelvo
