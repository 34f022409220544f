#pragma once

#include "model/OperatorNotices.hpp"

namespace quelvo {

class BannerState;
class BroadcastState;
class ClipSlots;
class ContentControls;
class EngineControl;
class GameClockSources;
class GameLoading;
class InputSettings;
class LiveScoreLoop;
class LocalScoring;
class OperatorMessages;
class OutputControl;
class PreflightChecks;
class ProgramControl;
class RelayTest;
class ScoreboardFreezeMarks;
class ScoringRehearsalLoop;
class WebPregameSource;
class WindowRequests;
class YouTubeControl;

// Clears the loaded broadcast and everything derived from it, part by part in one order, when
// nothing runs or holds it.
class BroadcastReset {
  public:
    struct Dependencies {
        EngineControl& engine;
        WebPregameSource& pregame;
        OperatorNotices& notices;
        BroadcastState& broadcast;
        ProgramControl& program;
        PreflightChecks& checks;
        GameClockSources& clocks;
        ScoreboardFreezeMarks& freezeMarks;
        LocalScoring& localScoring;
        WindowRequests& window;
        OutputControl& output;
        ScoringRehearsalLoop& rehearsal;
        ContentControls& content;
        ClipSlots& clips;
        GameLoading& loading;
        BannerState& banner;
        LiveScoreLoop& scores;
        YouTubeControl& youtube;
        RelayTest& relay;
        InputSettings& inputs;
        OperatorMessages& messages;
    };

    explicit BroadcastReset(Dependencies dependencies) : deps_(dependencies) {}

    // Nothing runs or holds the loaded broadcast, so it may be cleared or replaced.
    bool allowed() const;
    // Clears it when allowed; says why not otherwise.
    void clear();

  private:
    Dependencies deps_;
};

}  // namespace quelvo
