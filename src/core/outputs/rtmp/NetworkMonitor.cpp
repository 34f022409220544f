/*
 * Keeps running byte counts between samples and turns them into a send rate and a congestion
 * verdict, with each sample that yields a report opening the next interval.
 */
#include "outputs/rtmp/NetworkMonitor.hpp"

namespace quelvo {

void NetworkMonitor::sent(std::int64_t bytes) {
    queued_ -= bytes;
    sentInInterval_ += bytes;
}

NetworkMonitor::Report NetworkMonitor::clear(Nanoseconds now) {
    queued_ = 0;
    sentInInterval_ = 0;
    queuedAtIntervalStart_ = 0;
    intervalStart_ = now;
    return {MonitorEvent::reset, {}};
}

void NetworkMonitor::restart(Nanoseconds now) {
    sentInInterval_ = 0;
    queuedAtIntervalStart_ = queued_;
    intervalStart_ = now;
}

std::optional<NetworkMonitor::Report> NetworkMonitor::sample(Nanoseconds now) {
    const double seconds = toSeconds(now - intervalStart_);
    if (seconds <= 0) return std::nullopt;
    Report report;
    report.measurement.bytesSentPerSecond = std::int64_t(double(sentInInterval_) / seconds);
    report.measurement.queuedBytes = queued_;
    const bool grew = queued_ > queuedAtIntervalStart_;
    // Growth alone is not enough: going from 100 to 400 queued bytes with 500 sent stays a plain
    // status, while with 300 sent it reports insufficient bandwidth.
    if (grew && queued_ > sentInInterval_) report.event = MonitorEvent::insufficientBandwidth;
    sentInInterval_ = 0;
    queuedAtIntervalStart_ = queued_;
    intervalStart_ = now;
    return report;
}

}  // namespace quelvo
