#pragma once

#include <optional>

#include "model/Published.hpp"

namespace quelvo {

// The overlay whose placement editor the monitor card shows; at most one at a time.
enum class OverlayEditor { scoreboard, pip, banner };

// The main window's own requests for its dialogs and sheets, which those observe.
struct WorkspaceViewState {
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
};

// An overlay's header row opens its editor, or closes it when it is the one open; any other
// open editor closes at once, since only one is held.
inline void toggleOverlayEditor(WorkspaceViewState& view, OverlayEditor editor) {
    const bool open = view.overlayEditor.get() == editor;
    view.overlayEditor.assign(open ? std::nullopt : std::optional<OverlayEditor>(editor));
}

}  // namespace quelvo
