#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "diagnostics/DiagnosticSample.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The newest diagnostic samples, oldest first, never more than 120. The heartbeat adds one only
// 5 s after the newest on the monotonic clock, so that setting the wall clock back never stalls
// it; problem reports and freeze marks add theirs at once.
class DiagnosticRing {
  public:
    static constexpr std::size_t capacity = 120;
    static constexpr Nanoseconds spacing = std::chrono::seconds(5);

    // True when the sample was taken in; `take` is called only then.
    template <class Take>
    bool appendSpaced(Nanoseconds uptime, Take take) {
        if (newestUptime_ && uptime - *newestUptime_ < spacing) return false;
        append(take(), uptime);
        return true;
    }
    void append(DiagnosticSample sample, Nanoseconds uptime);

    const std::deque<DiagnosticSample>& samples() const { return samples_; }
    // The newest 119 (all when fewer), oldest first, then `fresh`: what a support report holds.
    std::vector<DiagnosticSample> reportSamples(DiagnosticSample fresh) const;

  private:
    std::deque<DiagnosticSample> samples_;
    std::optional<Nanoseconds> newestUptime_;
};

}  // namespace quelvo
