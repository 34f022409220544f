#pragma once

namespace quelvo {

// The step that the broadcast checklist offers next.
enum class NextAction {
    newBroadcast,
    startProgram,
    selectInputs,
    startRecording,
    runChecks,
    confirmReadiness,
    connectYouTube,
    startYouTube,
    startSending,
    openViewer,
    finishBroadcast,
    saveAndFinish,
    reviewFiles,
    reviewSettings
};

}  // namespace quelvo
