/*
 * Keeps a bounded run of samples in order and copies out its newest part for a report.
 */
#include "diagnostics/DiagnosticRing.hpp"

#include <utility>

namespace quelvo {

void DiagnosticRing::append(DiagnosticSample sample, Nanoseconds uptime) {
    samples_.push_back(std::move(sample));
    newestUptime_ = uptime;
    while (samples_.size() > capacity) samples_.pop_front();
}

std::vector<DiagnosticSample> DiagnosticRing::reportSamples(DiagnosticSample fresh) const {
    // One slot stays free for `fresh`: 120 held gives 119 kept and 120 returned.
    const std::size_t kept = std::min(samples_.size(), capacity - 1);
    std::vector<DiagnosticSample> out(samples_.end() - static_cast<std::ptrdiff_t>(kept),
                                      samples_.end());
    out.push_back(std::move(fresh));
    return out;
}

}  // namespace quelvo
