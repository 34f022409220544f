#pragma once

#include <memory>

#include "engine/ProgramRecording.hpp"
#include "outputs/SegmentRecorder.hpp"

namespace quelvo {

// The engine's recording over the segment recorder.
class SegmentRecording final : public ProgramRecording {
  public:
    SegmentRecording(Executor& media, Settings settings, std::shared_ptr<const WallClock> clock,
                     SegmentRecorderSettings recorder);

    static Factory factory(std::shared_ptr<const WallClock> clock,
                           SegmentRecorderSettings recorder = {});

    void append(const I420FrameRef& video, std::span<const float> audio,
                std::int64_t tick) override;
    std::int64_t droppedVideoFrames() const override;
    std::int64_t droppedAudioBuffers() const override;
    void stop(std::optional<QuelvoError> error, StopCompletion completion) override;

  private:
    // Declared first: the recorder reads it until it is gone.
    std::shared_ptr<const WallClock> clock_;
    SegmentRecorder recorder_;
};

}  // namespace quelvo
