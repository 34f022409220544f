#pragma once

#include <cstdint>

#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/BroadcastBanner.hpp"
#include "graphics/PictureInPicture.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// What the engine needs of the renderer, used only on the media executor. A throw from a
// render operation is an operator-facing failure of that tick; updates redraw the still
// graphics once per change.
class ProgramComposer {
  public:
    virtual ~ProgramComposer() = default;

    // The camera on air (none: composed as a missing camera, or the test pattern), with the
    // inset camera when there is one.
    virtual FrameRef render(const FrameRef& camera, std::int64_t tick, bool testPattern,
                            const FrameRef& secondary, const PictureInPicture& pip) = 0;
    // The waiting screen: the given frame fitted in, or the waiting slate without one.
    virtual FrameRef renderPregame(const FrameRef& source) = 0;
    // A replay frame copied into a new program frame.
    virtual FrameRef renderReplay(const FrameRef& replay) = 0;
    virtual FrameRef renderBanner(const FrameRef& over) = 0;

    virtual void update(const Scoreboard& scoreboard) = 0;
    // Does nothing when the placement is unchanged.
    virtual void update(ScoreboardPlacement placement) = 0;
    virtual void update(const BroadcastBanner& banner) = 0;
    virtual void setBreakMessage(BreakMessage message) = 0;
    virtual void setBreakDetails(const BreakScreenDetails& details) = 0;
};

}  // namespace quelvo
