#pragma once

#include <sigc++/sigc++.h>

#include "model/Published.hpp"

namespace quelvo {

// A screen of the main window that the model may ask to show or to close.
enum class Sheet {
    about,
    broadcastSettings,
    firstRun,
    // The embedded scorekeeper, in place of the broadcast checklist.
    scorekeeper,
    youtubeLaptopApproval,
    manualBroadcastEnd
};

// A step of a broadcast action that is the main window's to take: a confirmation, a sheet, or
// the sources brought into view.
enum class WindowStep {
    newBroadcast,
    nextBroadcast,
    readiness,
    goLive,
    youtubeStart,
    youtubeEnd,
    stopOutput,
    cancel,
    files,
    storage,
    inputs
};

// What the model asks of the main window, whose view state takes each request and keeps what
// shows; and the one fact of the window the model must respect, that a setup screen is open.
class WindowRequests : public sigc::trackable {
  public:
    void show(Sheet sheet) { sheetRequested_.emit(sheet, true); }
    void close(Sheet sheet) { sheetRequested_.emit(sheet, false); }
    void ask(WindowStep step) { stepRequested_.emit(step); }
    sigc::signal<void(Sheet, bool shown)>& sheetRequested() { return sheetRequested_; }
    sigc::signal<void(WindowStep)>& stepRequested() { return stepRequested_; }

    // The first-run checklist or the broadcast settings are open: an update waits for them.
    const Published<bool>& setupOpen() const { return setupOpen_; }
    void setSetupOpen(bool open) { setupOpen_.assign(open); }

  private:
    sigc::signal<void(Sheet, bool)> sheetRequested_;
    sigc::signal<void(WindowStep)> stepRequested_;
    Published<bool, WindowRequests> setupOpen_;
};

}  // namespace quelvo
