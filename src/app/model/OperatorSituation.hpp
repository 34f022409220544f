#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/CameraSlot.hpp"
#include "engine/EngineStatus.hpp"
#include "graphics/BreakMessage.hpp"
#include "model/OperatorMessage.hpp"
#include "model/OperatorStatus.hpp"
#include "outputs/RecordingStorageSpace.hpp"

namespace quelvo {

// What the status chips and the operator messages are derived from, read from the model at
// one moment. The derivations are pure, so that every rule can be checked on a plain value.
struct OperatorSituation {
    EngineStatus status;
    std::string publisherState = "idle";
    // Only ever one of the publisher's own fixed texts: a transport error may carry the ingest
    // address with its key.
    std::string publisherMessage;
    bool storageChecked = false;
    RecordingStorageSpace storageSpace;
    std::optional<std::string> controllerClockWarning;
    std::optional<std::string> healthHistoryIssue;
    std::optional<std::string> remoteHealthIssue;
    // The notices in their sources' order.
    std::vector<std::string> notices;
    std::optional<OperatorMessage> checkFeedback;
    bool gameSession = false;
    bool adHocSession = false;
    bool localScoring = false;
    bool scoringRehearsalSelected = false;
    bool hasLoadedSession = false;
    bool scoreboardStale = false;
    std::string scoreStatus;
    std::string audioID;
    std::string ambientID;
    bool testTone = false;
    bool pipVisible = false;
    CameraSlot pipCamera = CameraSlot::two;
    bool pipHealthy = false;
    BreakMessage breakMessage = BreakMessage::startingSoon;
    // Indexed by CameraSlot.
    std::array<std::string, 3> cameraIDs;
    std::optional<std::string> destinationServer;
    bool isNFHS = false;
    std::string checklistStatus;
    std::string broadcastNote;
    std::string commentaryNote;

    // Broadcast, Program, Camera, Audio, Score and Archive, always all six.
    std::vector<OperatorStatus> operatorStatuses() const;
    // The messages active now, warnings and errors before the one info message there can be.
    std::vector<OperatorMessage> operatorMessages() const;
};

}  // namespace quelvo
