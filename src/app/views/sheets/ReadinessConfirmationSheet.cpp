/*
 * Asks the operator to confirm that the broadcast was checked and shows how the event will be
 * ended. The sheet is closed by clearing a flag in the shared view state, not by acting on its own
 * window. Watched model values run refresh(), which redraws the ending section and decides whether
 * confirming is possible. Confirming goes to the checklist, and the flag is cleared only if the
 * model then reports the confirmation as taken.
 */
#include "views/sheets/ReadinessConfirmationSheet.hpp"

#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

// `shown` is a set of references copied into the member, so the models behind it must outlive the
// sheet. `youtube` may be null.
ReadinessConfirmationSheet::ReadinessConfirmationSheet(Shown shown, BroadcastChecklist& checklist,
                                                       YouTubeLifecycle* youtube,
                                                       WorkspaceViewState& view)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      shown_(shown),
      checklist_(checklist),
      youtube_(youtube),
      view_(view) {
    SheetParts::styleSheet(*this, 460);
    SheetParts::styleHeading(title_);
    SheetParts::styleText(text_);
    text_.set_text(
        "I checked the correct event, moving picture, audible sound and audio/video sync. I "
        "listened to a test recording.");
    methodLabel_.add_css_class("quelvo-semibold");
    methodLabel_.set_xalign(0);
    SheetParts::styleText(methodDetail_);
    methodDetail_.add_css_class("quelvo-callout");
    methodDetail_.add_css_class("quelvo-secondary");
    connect_.add_css_class("quelvo-button");
    connect_.add_css_class("primary");
    connect_.set_halign(Gtk::Align::START);
    connect_.signal_clicked().connect([this] {
        // Asks for this sheet to close before the connection starts, so that whatever connecting
        // brings up does not compete with it.
        view_.showReadinessConfirmation.assign(false);
        SheetParts::connectYouTubeEnding(youtube_);
    });
    ending_.append(divider());
    ending_.append(methodLabel_);
    ending_.append(methodDetail_);
    ending_.append(connect_);
    notYet_.add_css_class("quelvo-button");
    notYet_.signal_clicked().connect([this] { view_.showReadinessConfirmation.assign(false); });
    confirm_.add_css_class("quelvo-button");
    confirm_.add_css_class("primary");
    confirm_.signal_clicked().connect(
        sigc::mem_fun(*this, &ReadinessConfirmationSheet::confirmReadiness));
    SheetParts::fillRow(row_, notYet_, confirm_);
    append(title_);
    append(text_);
    append(ending_);
    append(row_);
    const BroadcastState& b = shown.broadcast;
    const InputSettings& i = shown.inputs;
    // Besides the check result and the inputs, this list covers the session and YouTube values
    // that can change how the event ends. Anything new that refresh() reads needs its source added
    // here.
    refreshOn(sigc::mem_fun(*this, &ReadinessConfirmationSheet::refresh),
              shown.checks.checksPassed(), shown.program.status(), shown.youtube.youtubeState(),
              shown.youtube.youtubeBusy(), shown.youtube.youtubeEndConfirmed(), b.gameSession(),
              b.adHocSession(), b.scoringRehearsalSelected(), i.videoID(), i.audioID(),
              i.videoMode());
    // The approval value lives in the optional object itself, so it can be watched only when that
    // object exists.
    if (youtube_) {
        refreshOn(sigc::mem_fun(*this, &ReadinessConfirmationSheet::refresh),
                  youtube_->youtubeApproval());
    }
    refresh();
}

void ReadinessConfirmationSheet::refresh() {
    const BroadcastState& b = shown_.broadcast;
    const bool notConnected = shown_.youtube.endingNotConnected();
    // A local-only session or a relay test has no YouTube ending to describe, so the whole section
    // goes, including the connect button inside it.
    ending_.set_visible(!b.isLocalOnly() && !b.relayTestMode());
    // The method texts and the connect title come from the optional object, hence the null test on
    // each.
    methodLabel_.set_text(youtube_ ? youtube_->endingMethodLabel() : "");
    methodDetail_.set_text(youtube_ ? youtube_->endingMethodDetail() : "");
    connect_.set_visible(notConnected);
    connect_.set_label(youtube_ ? youtube_->youtubeConnectionTitle() : "");
    connect_.set_sensitive(!shown_.youtube.youtubeBusy().get());
    // The label follows the same condition as the connect button: when ending is not connected,
    // the operator sees the offer to connect and, as the alternative, a button that says the event
    // will be ended manually.
    confirm_.set_label(notConnected ? "Confirmed \u2014 I\u2019ll end manually"
                                    : "Confirmed \u2014 ready");
    // Passed checks alone are not enough: if an input stops being ready afterwards, the button is
    // disabled again at the next redraw.
    confirm_.set_sensitive(shown_.checks.checksPassed().get() && shown_.inputs.inputsReady());
}

void ReadinessConfirmationSheet::confirmReadiness() {
    // The ending state is read at the moment of the click and handed over, so the checklist learns
    // whether this confirmation also accepts ending by hand.
    checklist_.confirmReadiness(shown_.youtube.endingNotConnected());
    // The model may decline the confirmation. The sheet then stays open, and the operator can try
    // again or choose "Not yet".
    if (shown_.checks.preflightConfirmed().get()) view_.showReadinessConfirmation.assign(false);
}

}  // namespace quelvo
