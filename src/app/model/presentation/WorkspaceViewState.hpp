#pragma once

#include <optional>

#include <sigc++/sigc++.h>

#include "model/Published.hpp"
#include "model/WindowRequests.hpp"

namespace quelvo {

// The overlay whose placement editor the monitor card shows; at most one at a time.
enum class OverlayEditor { scoreboard, pip, banner };

// The main window's own requests for its dialogs and sheets, which those observe.
struct WorkspaceViewState : sigc::trackable {
    Published<bool, Unowned> confirmGoLive;
    Published<bool, Unowned> confirmStopOutput;
    Published<bool, Unowned> confirmYouTubeStart;
    Published<bool, Unowned> confirmYouTubeEnd;
    Published<bool, Unowned> confirmCancelBroadcast;
    Published<bool, Unowned> confirmNextBroadcast;
    Published<bool, Unowned> showFiles;
    // Presents the "Recording storage" sheet.
    Published<bool, Unowned> showStorage;
    Published<bool, Unowned> showNewBroadcast;
    Published<bool, Unowned> showReadinessConfirmation;
    Published<bool, Unowned> showNearbyCameras;
    Published<std::optional<OverlayEditor>, Unowned> overlayEditor;
    Published<bool, Unowned> showReplayOptions;
    Published<bool, Unowned> showReplayPreview;
    Published<bool, Unowned> clipDropTargeted;
    Published<bool, Unowned> showBroadcastSettings;
    Published<bool, Unowned> showAbout;
    Published<bool, Unowned> showFirstRun;
    // The embedded scorekeeper shows in place of the broadcast checklist.
    Published<bool, Unowned> showScorekeeper;
    Published<bool, Unowned> showYouTubeLaptopApproval;
    Published<bool, Unowned> showManualBroadcastEnd;
    // Asks the workspace to bring the sources into view.
    sigc::signal<void()> inputsWanted;

    // Takes the model's requests from now on, and tells it whenever a setup screen opens or
    // closes.
    void follow(WindowRequests& requests);
    void take(Sheet sheet, bool shown);
    // The confirmation or sheet that takes a broadcast action's step.
    void answer(WindowStep step);

  private:
    Published<bool, Unowned>& flagOf(Sheet sheet);
};

// An overlay's header row opens its editor, or closes it when it is the one open; any other
// open editor closes at once, since only one is held.
inline void toggleOverlayEditor(WorkspaceViewState& view, OverlayEditor editor) {
    const bool open = view.overlayEditor.get() == editor;
    view.overlayEditor.assign(open ? std::nullopt : std::optional<OverlayEditor>(editor));
}

}  // namespace quelvo
