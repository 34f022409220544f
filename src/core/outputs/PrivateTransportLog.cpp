#include "outputs/PrivateTransportLog.hpp"

namespace quelvo {
namespace {

const char* prefix(TransportLogLevel level) {
    switch (level) {
        case TransportLogLevel::debug:
            return "debug: ";
        case TransportLogLevel::info:
            return "info: ";
        case TransportLogLevel::warning:
            return "warning: ";
        case TransportLogLevel::error:
            return "error: ";
    }
    return "";
}

}  // namespace

void PrivateTransportLog::write(TransportLogLevel level, std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(prefix(level) + std::move(line));
    while (lines_.size() > capacity_) lines_.pop_front();
}

std::vector<std::string> PrivateTransportLog::lines() const {
    std::lock_guard guard(lock_);
    return {lines_.begin(), lines_.end()};
}

}  // namespace quelvo
