#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Uuid.hpp"
#include "engine/EngineControl.hpp"
#include "engine/ScoreboardRenderTrace.hpp"
#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/PregameScreen.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/ScoreboardColorChoice.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "graphics/ScoreboardPreferences.hpp"
#include "graphics/ScoreboardStyle.hpp"
#include "model/BroadcastState.hpp"
#include "model/OperatorNotices.hpp"
#include "model/Published.hpp"
#include "model/WebPregameSource.hpp"
#include "model/WindowRequests.hpp"
#include "platform/Clock.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"
#include "replays/HighlightPlaylist.hpp"

namespace quelvo {

class LiveScoreLoop;

// The values a scoreboard diagnostic follows from the model to the air.
ScoreboardTraceValues traceValuesOf(const Scoreboard& board);

// What the operator puts over or in place of the camera picture: the scoreboard's look and the
// waiting and break screens. Lasting settings are stored as they change; every change reaches
// the engine.
class ContentControls {
  public:
    static constexpr const char* noPlaylistMessage =
        "Choose local clips or a Zorvanta playlist URL.";
    static constexpr const char* waitingScreenFailed =
        "Waiting screen could not load. Check its URL in Settings. The current picture is "
        "unchanged.";
    // How long the web page gets to come up, on the clock that counts suspended time.
    static constexpr Nanoseconds waitingDeadline = std::chrono::seconds(20);

    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        DefaultsStore& defaults;
        WebPregameSource& pregame;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        WindowRequests& window;
        // The engine's last report, as the program keeps it.
        const Published<EngineStatus>& programStatus;
        const ContinuousClock& continuousClock;
        const WallClock& wallClock;
        // Keeps a trace of every board handed to the renderer.
        bool scoreboardDiagnostics = false;
        // Made after this part; only read once both exist.
        const LiveScoreLoop& scores;
    };

    // Reads the lasting settings, and removes a stored waiting page equal to the address that
    // was once seeded, once per user.
    explicit ContentControls(Dependencies dependencies);
    ~ContentControls();
    ContentControls(const ContentControls&) = delete;
    ContentControls& operator=(const ContentControls&) = delete;

    const Published<ScoreboardColors>& teamScoreboardColors() const {
        return teamScoreboardColors_;
    }
    // The controller clock's text as the board shows it; the clock sources read it.
    const Published<std::optional<std::string>>& controllerClockText() const {
        return controllerClockText_;
    }
    void showControllerClockText(std::optional<std::string> text) {
        controllerClockText_.assign(std::move(text));
    }
    const Published<bool>& waitingRequested() const { return waitingRequested_; }
    const Published<std::optional<HighlightPlaylist>>& highlightPlaylist() const {
        return highlightPlaylist_;
    }
    const Published<bool>& highlightLoading() const { return highlightLoading_; }
    const Published<std::string>& highlightLoadMessage() const { return highlightLoadMessage_; }
    // Names the highlight load under way; a load that finds it replaced is outdated.
    const Uuid& highlightLoadRevision() const { return highlightLoadRevision_; }
    // Emitted when the board turns on, so that its score is read again.
    sigc::signal<void()> scoreRefreshRequested;
    // Emitted after every write of the current sport's stored style or placement.
    sigc::signal<void()> scoreboardPreferencesChanged;

    const Published<Scoreboard>& scoreboard() const { return scoreboard_; }
    const Published<ScoreboardColorChoice>& scoreboardColorChoice() const {
        return scoreboardColorChoice_;
    }
    const Published<std::string>& quelvoScoreboardColor() const { return quelvoScoreboardColor_; }
    const Published<bool>& uppercaseScoreboardNames() const { return uppercaseScoreboardNames_; }
    const Published<PregameScreen>& pregameScreen() const { return pregameScreen_; }
    const Published<std::string>& pregameURL() const { return pregameURL_; }
    const Published<BreakMessage>& breakMessage() const { return breakMessage_; }
    const Published<std::string>& highlightURL() const { return highlightURL_; }
    const std::optional<ScoreboardRenderTrace>& submittedTrace() const { return submittedTrace_; }
    bool diagnosticsEnabled() const { return deps_.scoreboardDiagnostics; }

    void setScoreboard(Scoreboard board);
    // The default board, hidden.
    void clearScoreboard();
    void setScoreboardColorChoice(ScoreboardColorChoice choice);
    // An invalid colour is neither stored nor applied.
    void setQuelvoScoreboardColor(const std::string& text);
    void setUppercaseScoreboardNames(bool on);
    void setPregameScreen(PregameScreen screen);
    void setPregameURL(std::string url);
    void setBreakMessage(BreakMessage message);
    // Only a different address drops the prepared playlist.
    void setHighlightURL(std::string url);

    std::vector<ScoreboardColorChoice> scoreboardColorChoices() const;
    bool scoreboardColorAvailable(ScoreboardColorChoice choice) const;
    ScoreboardStyle scoreboardStyle() const;
    void setScoreboardStyle(ScoreboardStyle style);
    ScoreboardPlacement scoreboardPlacement() const;
    void setScoreboardPlacement(ScoreboardPlacement placement);
    Scoreboard styledScoreboard() const;
    // Hands the styled board, its placement and the break details to the engine, as one update.
    void sendScoreboard();
    void loadScoreboardColors(ScoreboardColors colors);
    void applyInitialScoreboardVisibility();
    void useSportScoreboardDefaults();

    void togglePregame();
    void cancelWaitingRequest();
    void previewPregame();
    BreakScreenDetails breakScreenDetails() const;
    void cancelHighlightLoad();
    // The broadcast's highlights go: any load, the playlist and its address.
    void forgetHighlights();

  private:
    // Cancels any load and forgets the playlist, with the message that says none is ready.
    void forgetHighlightPlaylist();
    std::optional<std::string> sportKey() const;
    void takePregameOff();
    void putPregameOn();
    Task<void> waitForPage();
    void readStoredSettings();

    ScoreboardPreferences scoreboardPreferences_;
    Published<std::optional<std::string>, ContentControls> controllerClockText_;
    Published<std::string, ContentControls> highlightLoadMessage_{noPlaylistMessage};
    Published<bool, ContentControls> highlightLoading_;
    Published<std::optional<HighlightPlaylist>, ContentControls> highlightPlaylist_;
    Published<bool, ContentControls> waitingRequested_;
    Published<ScoreboardColors, ContentControls> teamScoreboardColors_;
    Dependencies deps_;
    Published<Scoreboard, ContentControls> scoreboard_;
    Published<ScoreboardColorChoice, ContentControls> scoreboardColorChoice_{
        ScoreboardColorChoice::quelvo};
    Published<std::string, ContentControls> quelvoScoreboardColor_;
    Published<bool, ContentControls> uppercaseScoreboardNames_;
    Published<PregameScreen, ContentControls> pregameScreen_{PregameScreen::quelvo};
    Published<std::string, ContentControls> pregameURL_;
    Published<BreakMessage, ContentControls> breakMessage_{BreakMessage::startingSoon};
    Published<std::string, ContentControls> highlightURL_;
    Uuid highlightLoadRevision_ = Uuid::random();
    std::stop_source highlightTask_;
    std::stop_source waitingTask_;
    std::uint64_t traceRevision_ = 0;
    std::optional<ScoreboardRenderTrace> submittedTrace_;
};

}  // namespace quelvo
