#pragma once

#include "model/Published.hpp"

namespace quelvo {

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
};

}  // namespace quelvo
