#pragma once

#include <chrono>
#include <stop_token>

#include "engine/EngineControl.hpp"
#include "graphics/BroadcastBanner.hpp"
#include "graphics/ScoreboardColorChoice.hpp"
#include "model/ContentControls.hpp"
#include "model/Published.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The text banner: the operator's draft and the banner on air. Typed text goes on air after a
// pause in typing; its colour and logo follow at once; showing puts the whole draft on air.
class BannerState {
  public:
    static constexpr Nanoseconds typingPause = std::chrono::seconds(3);

    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        ContentControls& content;
        const ContinuousClock& continuousClock;
    };

    // Follows the loaded teams' colours and the product colour.
    explicit BannerState(Dependencies dependencies);
    ~BannerState();
    BannerState(const BannerState&) = delete;
    BannerState& operator=(const BannerState&) = delete;

    const Published<BroadcastBanner>& banner() const { return banner_; }
    const Published<BroadcastBanner>& bannerDraft() const { return bannerDraft_; }
    const Published<ScoreboardColorChoice>& bannerColorChoice() const { return bannerColorChoice_; }
    const Published<bool>& bannerShowLogo() const { return bannerShowLogo_; }

    // A change of either line puts the draft's text on air after the typing pause.
    void setBannerDraft(BroadcastBanner draft);
    void setBannerColorChoice(ScoreboardColorChoice choice);
    void setBannerShowLogo(bool on);

    void showBanner();
    // Hides the banner shown there, moves one shown elsewhere, or shows a hidden one there.
    void selectBannerPosition(BroadcastBanner::Position position);
    void refreshBannerStyle();
    // The default banner, on air and in the editor.
    void resetBanner();

  private:
    void putOnAir(BroadcastBanner banner);
    void cancelTextUpdate();
    Task<void> applyTextAfterPause(std::stop_token stop);
    BroadcastBanner styled(BroadcastBanner banner) const;

    Dependencies deps_;
    Published<BroadcastBanner, BannerState> banner_;
    Published<BroadcastBanner, BannerState> bannerDraft_;
    Published<ScoreboardColorChoice, BannerState> bannerColorChoice_{ScoreboardColorChoice::quelvo};
    Published<bool, BannerState> bannerShowLogo_;
    std::stop_source bannerTextTask_;
    sigc::connection teamColors_;
    sigc::connection productColor_;
};

}  // namespace quelvo
