/*
 * Holds the model's working parts as plain members of one object, so they share one lifetime and
 * can refer to each other directly. Declaration order is part of the design: it sets the order of
 * construction and, reversed, of destruction. Since parts keep references to their neighbours, the
 * object has to stay at one address. Before moving a member, check what the constructor reads from
 * it at once and what it only passes on.
 */
#pragma once

#include <stop_token>

#include "base/LinuxPlaces.hpp"
#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "diagnostics/BetaDiagnosticReport.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "engine/EngineControl.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/AdHocBroadcastStart.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastCancel.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/CapturePermission.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/ControllerClockReader.hpp"
#include "model/DesktopOpening.hpp"
#include "model/DeviceCatalogue.hpp"
#include "model/DeviceNotifications.hpp"
#include "model/FileChooser.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthAttribution.hpp"
#include "model/HealthReporting.hpp"
#include "model/InputSettings.hpp"
#include "model/ItemRevealer.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/RecordingList.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/RecordingTrash.hpp"
#include "model/RelayTest.hpp"
#include "model/RelayTestPairing.hpp"
#include "model/ReplayControls.hpp"
#include "model/ScopedFlag.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/StorageCleanup.hpp"
#include "model/UrlOpener.hpp"
#include "model/WebPregameSource.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeEventControl.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoPrivateBroadcast.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Outcome.hpp"
#include "platform/PowerState.hpp"
#include "platform/Task.hpp"
#include "platform/UserFolders.hpp"
#include "platform/WorkerPool.hpp"
#include "scoring/LocalScoringDestination.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {

// Declared in the order they are made: each takes only parts made before it, or holds one it
// calls later.
struct QuelvoModel::Parts {
    explicit Parts(Dependencies dependencies);

    // First, so it is destroyed last: the other parts hold references to objects that these shared
    // pointers keep alive.
    Dependencies deps;
    const BuildFeatures features;
    // Read before the broadcast state, which is made from its test mode.
    RelayTestSetup relaySetup;
    BroadcastState broadcast;
    // Made before the parts below because each slot for posting a notice is taken from it during
    // their construction.
    OperatorNotices notices;
    WindowRequests window;
    // The model's tasks, stopped when it goes and before any part does.
    std::stop_source tasks;
    // Receives references to output, inputs, content and other members that are declared after it,
    // so it may not use them while being made.
    ProgramControl program;
    OutputControl output;
    InputSettings inputs;
    ContentControls content;
    RecordingStorageState storage;
    DesktopOpening desktop;
    BannerState banner;
    // Must stay ahead of scores, whose construction reads the loading state from here.
    GameLoading loading;
    LiveScoreLoop scores;
    YouTubeControl youtube;
    PreflightChecks checks;
    BroadcastChecklist checklist;
    ScoringRehearsalLoop rehearsal;
    ClipSlots clips;
    ReplayControls replays;
    GameClockSources clocks;
    RecordingList recordings;
    ScoringRehearsals rehearsals;
    HealthAttribution health;
    // The ring of samples that modelDiagnostics fills and reports from; it must be made before it.
    DiagnosticRing diagnostics;
    ScoreboardFreezeMarks freezeMarks;
    PowerState power;
    // Made just before modelDiagnostics, yet reads from it through the functions that readings
    // returns.
    BroadcastHealthHistory healthHistory;
    QuelvoModelDiagnostics modelDiagnostics;
    StorageCleanup cleanup;
    LocalScoring localScoring;
    OperatorMessages messages;
    AdHocBroadcastStart adHocStart;
    BroadcastCancel cancel;
    RelayTest relay;
    // Last to be made and first to go, though loading and cancel already hold references to it.
    BroadcastReset reset;

  private:
    // Called during construction, so it may only build functions and must not read the parts
    // itself.
    BroadcastHealthHistory::Readings readings();
};

}  // namespace quelvo
