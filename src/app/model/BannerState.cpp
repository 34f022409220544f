/*
 * Keeps an editable draft apart from the banner on air and decides when one reaches the other.
 * Changed text waits in a cancellable coroutine, while colour, logo, position and visibility go
 * out directly. Each on-air change passes through `putOnAir`, which updates the published value
 * and the engine together.
 */
#include "model/BannerState.hpp"

#include <utility>

#include "base/Text.hpp"
#include "model/ContinuousSleep.hpp"

namespace quelvo {

BannerState::BannerState(Dependencies dependencies) : deps_(dependencies) {
    teamColors_ = deps_.content.teamScoreboardColors().changed().connect([this] {
        // New team colours replace the operator's earlier choice: team one when a primary colour
        // is known, the product colour otherwise.
        const bool known = deps_.content.teamScoreboardColors()->primary().has_value();
        setBannerColorChoice(known ? ScoreboardColorChoice::teamOne
                                   : ScoreboardColorChoice::quelvo);
    });
    productColor_ =
        deps_.content.quelvoScoreboardColor().changed().connect([this] { refreshBannerStyle(); });
}

BannerState::~BannerState() {
    // The content's signals can outlive this object, and their handlers capture `this`; the stop
    // request keeps a waiting text update from touching it.
    teamColors_.disconnect();
    productColor_.disconnect();
    bannerTextTask_.request_stop();
}

void BannerState::setBannerDraft(BroadcastBanner draft) {
    // The draft is stored in every case; only a changed line restarts the pause. A new position
    // alone leaves a waiting text update running.
    const BroadcastBanner previous = bannerDraft_.assign(std::move(draft));
    // Text in another Unicode form reads the same on air.
    if (text::canonicallyEquivalent(previous.line1, bannerDraft_->line1) &&
        text::canonicallyEquivalent(previous.line2, bannerDraft_->line2)) {
        return;
    }
    cancelTextUpdate();
    // Taken after `cancelTextUpdate`, which replaces the source; an earlier token would already be
    // stopped.
    const std::stop_token stop = bannerTextTask_.get_token();
    spawn(
        deps_.main, applyTextAfterPause(stop), [](Outcome<void>) {}, stop);
}

// The pause is awaited in the frame alone; the owner is read only once `stop` says it lives.
Task<void> BannerState::applyTextAfterPause(std::stop_token stop) {
    if (stop.stop_requested()) co_return;
    co_await sleepContinuous(deps_.continuousClock, typingPause);
    if (stop.stop_requested()) co_return;
    // Starts from the banner on air, so only its two lines change and a hidden banner stays
    // hidden.
    BroadcastBanner updated = banner_.get();
    updated.line1 = BroadcastBanner::clean(bannerDraft_->line1);
    updated.line2 = BroadcastBanner::clean(bannerDraft_->line2);
    putOnAir(std::move(updated));
}

void BannerState::cancelTextUpdate() {
    bannerTextTask_.request_stop();
    // A stop source cannot be reset once stopped, so the next update needs a new one.
    bannerTextTask_ = std::stop_source();
}

void BannerState::setBannerColorChoice(ScoreboardColorChoice choice) {
    bannerColorChoice_.assign(choice);
    refreshBannerStyle();
}

void BannerState::setBannerShowLogo(bool on) {
    bannerShowLogo_.assign(on);
    refreshBannerStyle();
}

BroadcastBanner BannerState::styled(BroadcastBanner banner) const {
    banner.backgroundHex = deps_.content.teamScoreboardColors()->hex(
        bannerColorChoice_.get(), deps_.content.quelvoScoreboardColor().get());
    banner.logo = bannerShowLogo_.get() ? deps_.content.scoreboard()->homeLogo : std::nullopt;
    return banner;
}

void BannerState::refreshBannerStyle() {
    putOnAir(styled(banner_.get()));
}

void BannerState::showBanner() {
    // The draft's text goes out now, so the waiting update has nothing left to do.
    cancelTextUpdate();
    BroadcastBanner shown;
    shown.visible = true;
    shown.position = bannerDraft_->position;
    shown.line1 = BroadcastBanner::clean(bannerDraft_->line1);
    shown.line2 = BroadcastBanner::clean(bannerDraft_->line2);
    putOnAir(styled(std::move(shown)));
}

// With a banner visible at one position, choosing a second moves it, choosing the second again
// hides it, and a third press there shows it with the draft's current text. The draft takes the
// position first because `showBanner` reads it from there.
void BannerState::selectBannerPosition(BroadcastBanner::Position position) {
    BroadcastBanner draft = bannerDraft_.get();
    draft.position = position;
    setBannerDraft(std::move(draft));
    BroadcastBanner onAir = banner_.get();
    if (!onAir.visible) {
        showBanner();
        return;
    }
    if (onAir.position == position) {
        onAir.visible = false;
    } else {
        onAir.position = position;
    }
    putOnAir(std::move(onAir));
}

void BannerState::resetBanner() {
    putOnAir(BroadcastBanner());
    setBannerDraft(BroadcastBanner());
    // Must follow `setBannerDraft`, which starts a text update when it clears typed lines. Turning
    // the logo off then restyles the default banner with the colour choice, which the reset keeps.
    cancelTextUpdate();
    setBannerShowLogo(false);
}

void BannerState::putOnAir(BroadcastBanner banner) {
    banner_.assign(std::move(banner));
    deps_.engine.setBanner(banner_.get());
}

}  // namespace quelvo
