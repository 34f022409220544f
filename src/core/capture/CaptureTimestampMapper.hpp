#pragma once

#include <optional>

namespace quelvo {

// Turns a capture's own timestamps into host-clock seconds. Timestamps already on the host
// clock pass unchanged; a foreign clock, a jump or a source running back is re-anchored to
// the time the sample was received.
class CaptureTimestampMapper {
  public:
    static constexpr double jumpBackSeconds = 1.0;
    static constexpr double lateDriftSeconds = 5.0;
    static constexpr double earlyDriftSeconds = -0.5;

    std::optional<double> map(double source, double receivedAt);
    void reset() { *this = CaptureTimestampMapper{}; }

    double offset() const { return offset_; }

  private:
    double offset_ = 0;
    std::optional<double> previousSource_;
};

}  // namespace quelvo
