/*
 * Guides the operator through ending a broadcast by hand, with wording and buttons that depend on
 * whether it is an NFHS event, a relay test or a YouTube event. The buttons change nothing in the
 * sheet directly: they call the output control, the YouTube object or the Studio callback.
 * Resulting model changes come back through the watched values, which run refresh() and redraw
 * every part that can vary. The sheet never closes itself; it reports the operator's answer to the
 * output control.
 */
#include "views/sheets/ManualBroadcastEndSheet.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

// Handlers and refresh() use the members, not the parameters, because they run long after the
// constructor has returned. `youtube` may be null and is tested or passed on as it is.
ManualBroadcastEndSheet::ManualBroadcastEndSheet(OutputControl& output,
                                                 const BroadcastSheetParts& shown,
                                                 std::function<void()> openYouTubeStudio,
                                                 YouTubeLifecycle* youtube)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      output_(output),
      shown_(shown),
      openYouTubeStudio_(std::move(openYouTubeStudio)),
      youtube_(youtube) {
    SheetParts::styleSheet(*this, 480);
    SheetParts::styleHeading(title_);
    SheetParts::styleText(instruction_);
    SheetParts::styleText(caution_);
    caution_.add_css_class("quelvo-secondary");
    caution_.set_text("Continue only after the event shows ended there. The button below stops " +
                      linuxPlaces::thisComputer +
                      "'s transmission; it does not send an End command to YouTube. Local "
                      "recording keeps running.");
    for (Gtk::Button* button : {&stop_, &console_, &notYet_, &confirm_}) {
        button->add_css_class("quelvo-button");
    }
    studio_.add_css_class("quelvo-button");
    studio_.add_css_class("primary");
    studio_.set_halign(Gtk::Align::START);
    connect_.add_css_class("quelvo-link");
    connect_.set_halign(Gtk::Align::START);
    for (Gtk::Button* button : {&stop_, &console_}) button->set_halign(Gtk::Align::START);
    // The sheet stays open after this. For NFHS it is the first of two steps, and the publisher
    // turning idle is what later enables the confirming button.
    stop_.signal_clicked().connect([this] { output_.stopPublishing(); });
    console_.signal_clicked().connect([this] {
        if (youtube_) youtube_->openProviderConsole();
    });
    studio_.signal_clicked().connect([this] { openYouTubeStudio_(); });
    connect_.signal_clicked().connect(
        sigc::mem_fun(*this, &ManualBroadcastEndSheet::connectInstead));
    notYet_.signal_clicked().connect([this] { output_.withdrawManualBroadcastEnd(); });
    confirm_.signal_clicked().connect([this] { output_.confirmManualBroadcastEnded(); });
    SheetParts::fillRow(row_, notYet_, confirm_);
    for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{
             &title_, &instruction_, &stop_, &console_, &studio_, &connect_, &caution_, &row_}) {
        append(*part);
    }
    const OutputControl& sending = shown.output;
    // These are the values whose change redraws the sheet. A new condition in refresh() needs its
    // source in this list too, or the widgets keep their old state until some other listed value
    // changes.
    refreshOn(sigc::mem_fun(*this, &ManualBroadcastEndSheet::refresh), sending.publisherStatus(),
              shown.program.status(), shown.program.busy(), shown.youtube.youtubeBusy(),
              shown.checks.checksRunning(), sending.outputStarting(), shown.loading.gameLoading(),
              sending.broadcastWasStarted(), shown.youtube.youtubeState(),
              shown.broadcast.gameSession());
    // The title, the instruction and the confirming button are declared without text, so this call
    // gives them their first content.
    refresh();
}

// Derives everything from the model on each call and keeps no earlier result, so it can run at any
// time and in any order of changes. The kinds are tested in a fixed order: NFHS wins over relay
// test, and the missing YouTube connection matters only when neither applies.
void ManualBroadcastEndSheet::refresh() {
    const BroadcastState& b = shown_.broadcast;
    const OutputControl& output = shown_.output;
    const bool nfhs = b.isNFHS();
    const bool relay = b.relayTestMode();
    const bool notConnected = shown_.youtube.endingNotConnected();
    const bool idle = output.publisherStatus()->state == "idle";
    const bool busy = shown_.checks.checklistBusy();
    title_.set_text(nfhs ? "Finish NFHS broadcast" : "Finish manually");
    if (nfhs) {
        instruction_.set_text(
            "Stop sending from " + linuxPlaces::thisComputer +
            ", then complete the event in NFHS Console. Your local recording continues.");
    } else if (relay) {
        instruction_.set_text("End the cloud broadcast in its console first. Stopping " +
                              linuxPlaces::thisComputer + " alone does not end the cloud event.");
    } else if (notConnected) {
        instruction_.set_text(
            "YouTube ending is not connected for this session. End the event in YouTube Studio "
            "first. Stopping sending alone leaves the event open.");
    } else {
        instruction_.set_text(
            "End the event in YouTube Studio first. Stopping sending alone leaves the event open.");
    }
    // Steps 1 and 2 belong to NFHS alone. Stopping is offered only while the publisher is not idle
    // and no checklist work is running.
    stop_.set_visible(nfhs);
    stop_.set_sensitive(!idle && !busy);
    console_.set_visible(nfhs);
    // A relay test has neither the NFHS steps nor the YouTube buttons, so only the instruction,
    // the caution and the bottom row remain.
    studio_.set_visible(!nfhs && !relay);
    connect_.set_visible(!nfhs && !relay && notConnected);
    connect_.set_sensitive(!shown_.youtube.youtubeBusy().get());
    // The caution says that the button below stops the transmission. That does not fit NFHS, where
    // sending must already have stopped before the confirming button can be pressed.
    caution_.set_visible(!nfhs);
    confirm_.set_label(nfhs ? "Event completed \u2014 save & finish next"
                            : "Event ended there \u2014 stop sending");
    const bool started = output.broadcastWasStarted().get();
    // For NFHS the operator must stop sending first; elsewhere confirming is itself what stops it.
    // Example: broadcast started, nothing busy, publisher not yet idle. For NFHS the button is
    // disabled until the state reads "idle", while for a YouTube event it can be pressed at once.
    // Without a started broadcast it stays disabled in both cases.
    confirm_.set_sensitive(nfhs ? idle && !busy && started : !busy && started);
}

// Takes back the manual ending before the connection begins, so the two ways of ending are not
// pending side by side.
void ManualBroadcastEndSheet::connectInstead() {
    output_.withdrawManualBroadcastEnd();
    SheetParts::connectYouTubeEnding(youtube_);
}

}  // namespace quelvo
