/*
 * Shows the model's next step as a button and carries it out on a click. title() and enabled()
 * read the model without changing it, and refresh() applies both when a watched broadcast or input
 * value changes. perform() then acts on the model, raises a flag for a dialog, or calls back to
 * select inputs. The switches in title(), enabled() and perform() cover the same steps and must
 * agree, since the title promises what the click does.
 */
#include "window/NextActionButton.hpp"

#include "window/ModelWatch.hpp"
#include "window/WidgetUpdates.hpp"

namespace quelvo {

namespace {

using Action = QuelvoModel::NextAction;

// Shared by title(), enabled() and perform(), so that the wording, the sensitivity and the click
// agree on whether input changes wait to be applied.
bool unappliedChanges(const QuelvoModel& model) {
    return model.inputs().inputApplication().changed({0, 1, 2, 3, 4, 5, 6, 7});
}

// What the model is busy with, first match; nothing when idle.
const char* busyTitle(const QuelvoModel& model) {
    const BroadcastState& b = model.broadcast();
    // The order decides when several flags are set: with finalizing and busy both true the title
    // is "Saving…", not "Connecting…".
    if (b.status->finalizing) return "Saving…";
    if (b.youtubeBusy.get()) return "Checking YouTube…";
    if (b.checksRunning.get()) return "Running checks…";
    if (b.applyingInputs.get()) return "Applying inputs…";
    if (b.busy.get()) return "Connecting…";
    if (b.outputStarting.get()) return "Starting…";
    return nullptr;
}

std::string startSendingTitle(const QuelvoModel& model) {
    const BroadcastState& b = model.broadcast();
    // Paused sending is tested first, so a paused relay test reads "Resume sending" rather than
    // "Start relay test…".
    if (b.sendingPaused()) return "Resume sending";
    if (b.relayTestMode()) return "Start relay test…";
    return b.isNFHS() ? "Start sending to NFHS" : "Start sending broadcast";
}

std::string saveTitle(const QuelvoModel& model) {
    const BroadcastState& b = model.broadcast();
    if (b.isLocalOnly()) return "Finish test & save";
    return b.publisherStatus->active() ? "Stop sending…" : "Save & finish";
}

}  // namespace

NextActionButton::NextActionButton(QuelvoModel& model, WorkspaceViewState& view,
                                   std::function<void()> selectInputs)
    : model_(model), view_(view), selectInputs_(std::move(selectInputs)) {
    add_css_class("quelvo-button");
    add_css_class("primary");
    set_hexpand(true);
    signal_clicked().connect(sigc::mem_fun(*this, &NextActionButton::perform));
    const BroadcastState& b = model.broadcast();
    const InputSettings& i = model.inputs();
    // A value that title() or enabled() comes to depend on belongs in this list; left out, the
    // button would keep a stale title or sensitivity until another listed value changed.
    refreshOn(sigc::mem_fun(*this, &NextActionButton::refresh), b.status, b.publisherStatus, b.busy,
              b.applyingInputs, b.outputStarting, b.checksRunning, b.youtubeBusy, b.gameLoading,
              b.checksPassed, b.preflightConfirmed, b.broadcastWasStarted, b.archiveWasStarted,
              b.returnConfirmed, b.youtubeEndConfirmed, b.gameSession, b.adHocSession,
              b.youtubeState, i.videoID(), i.secondaryVideoID(), i.thirdVideoID(), i.audioID(),
              i.ambientID(), i.videoMode(), i.secondaryVideoMode(), i.thirdVideoMode());
    refresh();
}

std::string NextActionButton::title(const QuelvoModel& model) {
    // Being busy outranks the next step, which is not looked up until busyTitle() returns null.
    if (const char* busy = busyTitle(model)) return busy;
    switch (model.nextAction()) {
        case Action::newBroadcast:
            return "New broadcast";
        case Action::startProgram:
            return "Start program";
        case Action::selectInputs:
            return unappliedChanges(model) ? "Apply input changes" : "Select inputs";
        case Action::startRecording:
            return "Start recording";
        case Action::runChecks:
            return "Run checks";
        case Action::confirmReadiness:
            return "Confirm readiness";
        case Action::connectYouTube:
            return "Connect YouTube";
        case Action::startYouTube:
            return "Start YouTube stream…";
        case Action::startSending:
            return startSendingTitle(model);
        case Action::openViewer:
            return "Open viewer";
        case Action::finishBroadcast:
            return model.youtube().usesVerifiedYouTubeLifecycle() ? "Check YouTube status"
                                                                  : "Finish broadcast…";
        case Action::saveAndFinish:
            return saveTitle(model);
        case Action::reviewFiles:
            return "Review files";
        // Waiting leaves the switch for the text below it, which depends on whether YouTube can be
        // controlled and has a client.
        case Action::wait:
            break;
    }
    const YouTubeControl& youtube = model.youtube();
    return youtube.supportsYouTubeControl() && youtube.hasClient() ? "Check status"
                                                                   : "Review settings";
}

bool NextActionButton::enabled(const QuelvoModel& model) {
    if (model.broadcast().checklistBusy()) return false;
    switch (model.nextAction()) {
        case Action::selectInputs:
            // With nothing to apply, the button leads to the input choice and stays enabled. With
            // changes pending it needs canApplyInputs(); if that is false, the result is false ||
            // false and the button is disabled.
            return !unappliedChanges(model) || model.canApplyInputs();
        case Action::openViewer:
            return model.broadcast().watchURL().has_value();
        case Action::startSending:
            return !model.checks().publishBlocker().has_value();
        case Action::connectYouTube:
        // perform() has no operation for these two steps, so the button shows their title but
        // cannot be clicked.
        case Action::startYouTube:
            return false;
        case Action::finishBroadcast:
            return !model.youtube().usesVerifiedYouTubeLifecycle();
        default:
            return true;
    }
}

void NextActionButton::refresh() {
    WidgetUpdates::label(*this, title(model_));
    set_sensitive(enabled(model_));
}

void NextActionButton::perform() {
    BroadcastState& b = model_.broadcast();
    // Looks the step up afresh rather than keeping it from the last refresh, so a click follows
    // the model's present state.
    switch (model_.nextAction()) {
        case Action::newBroadcast:
            view_.showNewBroadcast.assign(true);
            break;
        case Action::startProgram:
            model_.connect();
            break;
        case Action::selectInputs:
            if (unappliedChanges(model_)) {
                // Pending changes are applied by the same call that starts the program.
                model_.connect();
            } else {
                selectInputs_();
            }
            break;
        case Action::startRecording:
            model_.record();
            break;
        case Action::runChecks:
            model_.checks().runChecks();
            break;
        case Action::confirmReadiness:
            view_.showReadinessConfirmation.assign(true);
            break;
        case Action::startSending:
            // Raises a flag for the view and does not start sending itself.
            view_.confirmGoLive.assign(true);
            break;
        case Action::openViewer:
            model_.openWatch();
            break;
        case Action::finishBroadcast:
            b.showManualBroadcastEnd.assign(true);
            break;
        case Action::saveAndFinish:
            // While the publisher is active, stopping is left to a confirmation flag; otherwise
            // the model stops at once. For a broadcast that is not local-only, saveTitle() shows
            // the same split as "Stop sending…" and "Save & finish".
            if (b.publisherStatus->active()) {
                view_.confirmStopOutput.assign(true);
            } else {
                model_.stop();
            }
            break;
        case Action::reviewFiles:
            view_.showFiles.assign(true);
            break;
        case Action::wait:
            // The settings open under either of the waiting titles, "Check status" or "Review
            // settings".
            b.showBroadcastSettings.assign(true);
            break;
        case Action::connectYouTube:
        case Action::startYouTube:
            break;
    }
}

}  // namespace quelvo
