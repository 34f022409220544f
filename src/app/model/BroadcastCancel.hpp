#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/WebPregameSource.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

class BroadcastReset;
class RecordingList;

// Cancelling the loaded broadcast: the waiting page, sending and the program stop, and the setup
// is cleared unless the broadcast went out to an event that has not been ended yet.
class BroadcastCancel {
  public:
    static constexpr const char* setupCleared =
        "Broadcast setup cleared. Saved recordings and scheduled events were kept.";

    struct Dependencies {
        Executor& main;
        // Stopped by the model's root before any part goes, since the stop resumes into them.
        std::stop_token tasks;
        WebPregameSource& pregame;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        ProgramControl& program;
        InputSettings& inputs;
        OutputControl& output;
        PreflightChecks& checks;
        const YouTubeControl& youtube;
        OperatorMessages& messages;
        // Made after this part: called only once both exist.
        BroadcastReset& reset;
        // Listed again once the stop finished the last broadcast.
        RecordingList& recordings;
    };

    explicit BroadcastCancel(Dependencies dependencies);
    BroadcastCancel(const BroadcastCancel&) = delete;
    BroadcastCancel& operator=(const BroadcastCancel&) = delete;

    void cancelBroadcast();

  private:
    Task<void> clearOnceStopped(Task<void> programStopped);
    void engineStopped();
    void clearSetup();
    std::string keptNotice() const;

    Dependencies deps_;
};

}  // namespace quelvo
