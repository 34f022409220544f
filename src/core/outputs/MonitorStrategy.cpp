/*
 * Feeds each measurement except a reset to the connection's health, and writes any rate it answers
 * with into the stream's settings.
 */
#include "outputs/MonitorStrategy.hpp"

#include <exception>

namespace quelvo {

void MonitorStrategy::adjustBitrate(MonitorEvent event, const NetworkMeasurement& measurement,
                                    VideoSettingsTarget& stream) const {
    if (event == MonitorEvent::reset) return;
    const std::optional<std::int64_t> rate =
        health->update(measurement, event == MonitorEvent::insufficientBandwidth);
    if (!rate) return;
    try {
        // Read back first, so that every setting but the bit rate is written as it was.
        VideoEncoderSettings settings = stream.videoSettings();
        settings.bitRate = *rate;
        stream.setVideoSettings(std::move(settings));
    } catch (const std::exception&) {
        health->markBitrateUpdateFailed();
    }
}

}  // namespace quelvo
