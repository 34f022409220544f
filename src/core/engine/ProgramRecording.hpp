#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/QuelvoError.hpp"
#include "media/I420Frame.hpp"
#include "outputs/RecordingManifest.hpp"
#include "outputs/SegmentRecorder.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// The engine's side of the segment recorder. It is made for one recording and used only on
// the media executor, where its callbacks also arrive.
class ProgramRecording {
  public:
    struct Settings {
        std::filesystem::path directory;
        std::int64_t segmentSeconds = 60;
        std::optional<RecordingManifest::GameIdentity> game;
        // A writing error the recording survives or not, as the recorder decides.
        std::function<void(const QuelvoError& error)> onError;
    };
    // Creates the recording and its first manifest; throws with the operator's text.
    using Factory =
        std::function<std::unique_ptr<ProgramRecording>(Executor& media, Settings settings)>;
    // The folder once the files are finished, else the QuelvoError that ended them.
    using StopCompletion = std::function<void(RecordingResult result)>;

    virtual ~ProgramRecording() = default;

    // One tick of picture and 3200 samples; throws when the recording cannot go on.
    virtual void append(const I420FrameRef& video, std::span<const float> audio,
                        std::int64_t tick) = 0;
    virtual std::int64_t droppedVideoFrames() const = 0;
    virtual std::int64_t droppedAudioBuffers() const = 0;
    // Finishes the segments and the manifest, in the error state when `error` is set.
    virtual void stop(std::optional<QuelvoError> error, StopCompletion completion) = 0;
};

}  // namespace quelvo
