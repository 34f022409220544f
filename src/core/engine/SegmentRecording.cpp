/*
 * Adapts the segment recorder to the engine's recording interface by forwarding ticks and the stop
 * request. The dropped counts are read from the recorder's manifest at each call, so no second
 * tally has to be kept in step.
 */
#include "engine/SegmentRecording.hpp"

#include <utility>

namespace quelvo {

SegmentRecording::SegmentRecording(Executor& media, Settings settings,
                                   std::shared_ptr<const WallClock> clock,
                                   SegmentRecorderSettings recorder)
    : clock_(std::move(clock)),
      recorder_(settings.directory, media, settings.segmentSeconds, std::move(settings.game),
                *clock_, std::move(recorder)) {
    // Still intact here: the initializers above moved only the game out of the settings.
    recorder_.onError = std::move(settings.onError);
}

ProgramRecording::Factory SegmentRecording::factory(std::shared_ptr<const WallClock> clock,
                                                    SegmentRecorderSettings recorder) {
    // The lambda hands each recording its own copy of the recorder settings and a share of the
    // clock, so one factory can make many recordings.
    return [clock = std::move(clock), recorder](Executor& media, Settings settings) {
        return std::make_unique<SegmentRecording>(media, std::move(settings), clock, recorder);
    };
}

void SegmentRecording::append(const I420FrameRef& video, std::span<const float> audio,
                              std::int64_t tick) {
    recorder_.append(video, audio, tick);
}

std::int64_t SegmentRecording::droppedVideoFrames() const {
    return recorder_.manifest().droppedVideoFrames;
}

std::int64_t SegmentRecording::droppedAudioBuffers() const {
    return recorder_.manifest().droppedAudioBuffers;
}

void SegmentRecording::stop(std::optional<QuelvoError> error, StopCompletion completion) {
    recorder_.stop(std::move(error), std::move(completion));
}

}  // namespace quelvo
