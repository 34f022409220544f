#include "views/sheets/ManualBroadcastEndSheet.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/OutputControl.hpp"
#include "model/OutputState.hpp"
#include "model/ProgramState.hpp"
#include "model/YouTubeControl.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

ManualBroadcastEndSheet::ManualBroadcastEndSheet(QuelvoModel& model, YouTubeLifecycle* youtube)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), model_(model), youtube_(youtube) {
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
    stop_.signal_clicked().connect([this] { model_.output().stopPublishing(); });
    console_.signal_clicked().connect([this] {
        if (youtube_) youtube_->openProviderConsole();
    });
    studio_.signal_clicked().connect([this] { model_.openYouTubeStudio(); });
    connect_.signal_clicked().connect(
        sigc::mem_fun(*this, &ManualBroadcastEndSheet::connectInstead));
    notYet_.signal_clicked().connect([this] { model_.output().withdrawManualBroadcastEnd(); });
    confirm_.signal_clicked().connect([this] { model_.output().confirmManualBroadcastEnded(); });
    SheetParts::fillRow(row_, notYet_, confirm_);
    for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{
             &title_, &instruction_, &stop_, &console_, &studio_, &connect_, &caution_, &row_}) {
        append(*part);
    }
    const BroadcastState& b = model.broadcast();
    const ProgramState& program = model.programState();
    const OutputState& output = model.outputState();
    refreshOn(sigc::mem_fun(*this, &ManualBroadcastEndSheet::refresh), output.publisherStatus(),
              program.status(), program.busy(), model.youtube().youtubeBusy(),
              model_.checks().checksRunning(), output.outputStarting(),
              model.loading().gameLoading(), output.broadcastWasStarted(),
              model.youtube().youtubeState(), b.gameSession());
    refresh();
}

void ManualBroadcastEndSheet::refresh() {
    const BroadcastState& b = model_.broadcast();
    const OutputState& output = model_.outputState();
    const bool nfhs = b.isNFHS();
    const bool relay = b.relayTestMode();
    const bool notConnected = model_.youtube().endingNotConnected();
    const bool idle = output.publisherStatus()->state == "idle";
    const bool busy = model_.checklistBusy();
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
    stop_.set_visible(nfhs);
    stop_.set_sensitive(!idle && !busy);
    console_.set_visible(nfhs);
    studio_.set_visible(!nfhs && !relay);
    connect_.set_visible(!nfhs && !relay && notConnected);
    connect_.set_sensitive(!model_.youtube().youtubeBusy().get());
    caution_.set_visible(!nfhs);
    confirm_.set_label(nfhs ? "Event completed \u2014 save & finish next"
                            : "Event ended there \u2014 stop sending");
    const bool started = output.broadcastWasStarted().get();
    confirm_.set_sensitive(nfhs ? idle && !busy && started : !busy && started);
}

void ManualBroadcastEndSheet::connectInstead() {
    model_.output().withdrawManualBroadcastEnd();
    SheetParts::connectYouTubeEnding(youtube_);
}

}  // namespace quelvo
