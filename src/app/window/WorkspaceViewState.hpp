#pragma once

#include <optional>

#include "model/Published.hpp"

namespace quelvo {

// The overlay whose placement editor the monitor card shows; at most one at a time.
enum class OverlayEditor { scoreboard, pip, banner };

// The main window's own requests for its dialogs and sheets, which those observe.
struct WorkspaceViewState {
    Published<bool> confirmGoLive;
    Published<bool> confirmStopOutput;
    Published<bool> confirmYouTubeStart;
    Published<bool> confirmYouTubeEnd;
    Published<bool> confirmCancelBroadcast;
    Published<bool> confirmNextBroadcast;
    Published<bool> showFiles;
    Published<bool> showNewBroadcast;
    Published<bool> showReadinessConfirmation;
    Published<bool> showNearbyCameras;
    Published<std::optional<OverlayEditor>> overlayEditor;
    Published<bool> showReplayOptions;
    Published<bool> showReplayPreview;
    Published<bool> clipDropTargeted;
};

// An overlay's header row opens its editor, or closes it when it is the one open; any other
// open editor closes at once, since only one is held.
inline void toggleOverlayEditor(WorkspaceViewState& view, OverlayEditor editor) {
    const bool open = view.overlayEditor.get() == editor;
    view.overlayEditor.assign(open ? std::nullopt : std::optional<OverlayEditor>(editor));
}

}  // namespace quelvo
