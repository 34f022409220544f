#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.hpp"

namespace quelvo {

// One report of the client's network monitor.
struct NetworkMeasurement {
    std::int64_t bytesSentPerSecond = 0;
    std::int64_t queuedBytes = 0;
};

// How the monitor delivers a report to the bit-rate hook.
enum class MonitorEvent { status, insufficientBandwidth, reset };

// Counts the bytes our send queue takes in and hands to the socket, and turns them into one
// measurement per interval. Only our own queue counts as queued, which is why the socket's send
// buffer is kept small. Bandwidth is insufficient when the queue grew over a whole interval to
// more than what went out in it. Not locked: the client uses it on its own thread.
class NetworkMonitor {
  public:
    struct Report {
        MonitorEvent event = MonitorEvent::status;
        NetworkMeasurement measurement;
    };

    explicit NetworkMonitor(Nanoseconds start) : intervalStart_(start) {}

    void enqueued(std::int64_t bytes) { queued_ += bytes; }
    void sent(std::int64_t bytes);
    // Drops what is queued (the connection ended): a reset.
    Report clear(Nanoseconds now);
    // Starts the first interval of measurement; what is queued stays counted until it is sent.
    void restart(Nanoseconds now);
    std::int64_t queuedBytes() const { return queued_; }

    // The measurement of the interval that ends `now`; nothing when no time has passed.
    std::optional<Report> sample(Nanoseconds now);

  private:
    std::int64_t queued_ = 0;
    std::int64_t sentInInterval_ = 0;
    std::int64_t queuedAtIntervalStart_ = 0;
    Nanoseconds intervalStart_;
};

}  // namespace quelvo
