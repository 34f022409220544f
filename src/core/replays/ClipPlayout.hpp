#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "media/ProgramFrame.hpp"
#include "platform/Executor.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayoutStatus.hpp"

namespace quelvo {

// The clip player: at most one visual and one audio clip. Used only on the media executor.
class ClipPlayout {
  public:
    // Made with the media executor, held weakly: results of preparations hop back onto it.
    using Factory = std::function<std::unique_ptr<ClipPlayout>(std::weak_ptr<Executor> media)>;

    struct Rendered {
        FrameRef picture;
        std::vector<float> samples;  // exactly one tick, 3200 floats
    };

    virtual ~ClipPlayout() = default;

    virtual void toggle(const BroadcastClip& clip, int slot) = 0;
    virtual void stopVisual() = 0;
    virtual void stopAudio() = 0;
    virtual void clearIssue() = 0;
    virtual Rendered render(std::int64_t tick) = 0;
    virtual ClipPlayoutStatus status() const = 0;
};

}  // namespace quelvo
