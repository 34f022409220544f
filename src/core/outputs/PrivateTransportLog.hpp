#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quelvo {

enum class TransportLogLevel { debug, info, warning, error };

// Where the publishing client and its encoders log: kept in memory, bounded, never written to the
// console or a file. Lines are written with fmt, through which a Secret prints "[redacted]";
// callers never log a stream key, token or full server URL as plain text.
class PrivateTransportLog {
  public:
    static constexpr std::size_t defaultCapacity = 512;

    explicit PrivateTransportLog(std::size_t capacity = defaultCapacity) : capacity_(capacity) {}

    // A "pass=" or "passphrase=" query member in `line` (a media library's URL) is kept as
    // "[redacted]".
    void write(TransportLogLevel level, std::string line);
    // The kept lines, oldest first, each prefixed with its level ("warning: ...").
    std::vector<std::string> lines() const;

  private:
    static std::string redacted(std::string line);

    std::size_t capacity_;
    mutable std::mutex lock_;
    std::deque<std::string> lines_;
};

}  // namespace quelvo
