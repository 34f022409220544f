#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/CameraFrame.hpp"
#include "media/VideoInputMode.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// What the engine needs of one capture slot (a camera and, for slot one, the commentary
// microphone): device selection and stopping on the capture's own control queue, and
// callbacks that always arrive on the engine's media executor. A callback left empty is
// simply not called. Callbacks are set once, right after the capture is made.
class MediaCapture {
  public:
    struct Callbacks {
        std::function<void(CameraFrame frame, double hostSeconds)> onVideo;
        std::function<void(std::vector<float> samples, double hostSeconds)> onAudio;
        // kind is "video" or "audio"
        std::function<void(const std::string& kind, bool ok, const std::string& message)> onStatus;
        std::function<void(const std::string& format)> onVideoFormat;
        std::function<void()> onAudioReset;
        std::function<void()> onVideoReset;
    };
    // Builds a capture bound to the engine's media executor.
    using Factory = std::function<std::unique_ptr<MediaCapture>(Executor& media)>;

    virtual ~MediaCapture() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;
    virtual void select(const std::string& video, const std::string& audio, VideoInputMode mode,
                        bool forceVideo) = 0;
    // Clears the choice and stops everything; `completion` runs on the media executor.
    virtual void stop(std::function<void()> completion) = 0;
};

}  // namespace quelvo
