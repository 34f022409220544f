#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/BroadcastBanner.hpp"
#include "graphics/LogoCache.hpp"
#include "graphics/PictureInPicture.hpp"
#include "graphics/ProgramComposer.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "graphics/StillImage.hpp"
#include "media/FramePool.hpp"

namespace quelvo {

// Turns the inputs of one tick into a finished 1280x720 program frame. The still graphics
// (standby and break slates, scoreboard, banner) are painted only when their inputs change,
// already moved into place; a tick only scales the camera pictures and blends the cached
// images over the rectangles they cover. Every result is a new frame from the pool and no
// input frame is written to. Not synchronised: one owner calls it from one queue.
class ProgramRenderer final : public ProgramComposer {
  public:
    // Without a pool every render fails with "Video buffer pool unavailable".
    explicit ProgramRenderer(std::shared_ptr<FramePool> pool = std::make_shared<FramePool>());

    // The camera letterboxed (or the standby slate without one), the moving test bar, the
    // secondary camera as picture-in-picture and the scoreboard.
    FrameRef render(const FrameRef& camera, std::int64_t tick, bool testPattern,
                    const FrameRef& secondary, const PictureInPicture& pip) override;
    // The page frame letterboxed, or the break slate without one.
    FrameRef renderPregame(const FrameRef& page) override;
    // The replay frame unscaled, without the scoreboard.
    FrameRef renderReplay(const FrameRef& replay) override;
    // The banner over a finished frame; the frame itself when no banner is shown.
    FrameRef renderBanner(const FrameRef& frame) override;

    void update(const Scoreboard& scoreboard) override;
    void update(ScoreboardPlacement placement) override;
    void update(const BroadcastBanner& banner) override;
    void setBreakMessage(BreakMessage message) override;
    void setBreakDetails(const BreakScreenDetails& details) override;

    // The scoreboard as placed in the frame; none while it is off.
    const std::optional<StillImage>& overlay() const { return overlay_; }
    const std::optional<StillImage>& bannerImage() const { return bannerImage_; }
    // Painted on first use; throws std::bad_alloc when there is no memory to paint it.
    const StillImage& pregameSlate();

    static constexpr const char* poolUnavailable = "Video buffer pool unavailable";
    static constexpr const char* cameraUnrenderable =
        "Camera pixel format cannot be rendered \u2014 reapply the capture format";

  private:
    std::shared_ptr<ProgramFrame> newFrame(const char* failure) const;
    void drawOverlay();
    void redrawPregameSlate();
    void drawPictureInPicture(const ProgramFrame& secondary, const PictureInPicture& pip,
                              ProgramFrame& frame) const;

    std::shared_ptr<FramePool> pool_;
    LogoCache logos_;
    Scoreboard score_;
    ScoreboardPlacement placement_ = ScoreboardPlacement::bottomLeft;
    std::optional<StillImage> overlay_;
    BroadcastBanner banner_;
    std::optional<StillImage> bannerImage_;
    StillImage slate_;
    BreakMessage breakMessage_ = BreakMessage::startingSoon;
    BreakScreenDetails breakDetails_;
    std::optional<StillImage> pregameSlate_;
};

}  // namespace quelvo
