#pragma once

#include <cstdint>
#include <memory>

#include "outputs/NetworkHealth.hpp"
#include "outputs/VideoEncoderSettings.hpp"
#include "outputs/rtmp/NetworkMonitor.hpp"

namespace quelvo {

// Whatever holds the video encoder settings of a stream; writing can fail.
class VideoSettingsTarget {
  public:
    virtual ~VideoSettingsTarget() = default;
    virtual VideoEncoderSettings videoSettings() const = 0;
    virtual void setVideoSettings(VideoEncoderSettings settings) = 0;
};

// The bit-rate hook of one connection: measurements go to the health, and every new rate goes
// into the stream's video settings. A write that fails is not retried; it marks the health, whose
// next snapshot ends the connection.
struct MonitorStrategy {
    std::int64_t maximumVideoBitrate = 0;
    std::int64_t maximumAudioBitrate = 0;
    std::shared_ptr<NetworkHealth> health;

    void adjustBitrate(MonitorEvent event, const NetworkMeasurement& measurement,
                       VideoSettingsTarget& stream) const;
};

}  // namespace quelvo
