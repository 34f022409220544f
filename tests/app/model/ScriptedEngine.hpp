#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineControl.hpp"

namespace quelvo::model_test {

// The calls whose text begins with `prefix`.
std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls,
                                           const std::string& prefix);

// An engine that writes down every call, in order, and reports the statuses a test gives it.
class ScriptedEngine final : public EngineControl {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void start(ProgramInputs inputs) override;
    // Writes the call down at once and keeps its answer for the test to give.
    Task<void> stop() override;
    void startRecording(std::filesystem::path root) override;
    // Writes the call down and drops its answer: the model never awaits it.
    Task<void> stopRecording() override;
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) override;
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) override;
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS) override;
    void select(ProgramInputs inputs, bool forceVideo) override;
    void cutCamera(CameraSlot slot) override;
    void setPictureInPicture(PictureInPicture pip, CameraSlot camera) override;
    // Keeps the board, its placement, the break details and the revision of the one update.
    void setScoreboard(ScoreboardUpdate update) override;
    void setScoreboardPlacement(ScoreboardPlacement placement) override;
    void setBanner(BroadcastBanner banner) override;
    void setBreakMessage(BreakMessage message) override;
    void setBreakDetails(BreakScreenDetails details) override;
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist) override;
    void clearClipPlayback() override { calls.push_back("clearClipPlayback"); }
    void toggleClip(BroadcastClip clip, int slot) override;
    // Writes the call down at once and keeps its answer for the test to give.
    Task<BroadcastClip> importBroadcastClip(std::filesystem::path source,
                                            std::filesystem::path root) override;
    void setHighlightGain(float decibels) override;
    void captureReplay(std::filesystem::path root, ReplayOptions options) override;
    void playReplay() override { calls.push_back("playReplay"); }
    void returnToLive() override { calls.push_back("returnToLive"); }
    void resetReplay() override { calls.push_back("resetReplay"); }
    // Writes the call down as it is awaited and keeps its answer for the test to give.
    Task<void> importReplay(std::filesystem::path source, std::filesystem::path root) override;

    // Reports as the engine does, from its own queue: the model must move it to its executor.
    void report(const EngineStatus& status) const { onStatus(status); }
    // The calls whose text begins with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    // The calls after the first `skip`, each cut to its first word.
    std::vector<std::string> callNamesFrom(std::size_t skip) const;

    StatusCallback onStatus;
    std::vector<std::string> calls;
    std::vector<ProgramInputs> starts;
    Completion<void> stopCompletion;
    std::optional<Scoreboard> lastBoard;
    std::optional<ScoreboardPlacement> lastPlacement;
    std::vector<BroadcastBanner> banners;
    std::optional<RecordingManifest::GameIdentity> recordingGame;
    std::optional<std::uint64_t> lastTraceRevision;
    std::optional<BreakScreenDetails> lastDetails;
    std::shared_ptr<ProgramFrameStore> lastPregameSource;
    std::optional<HighlightPlaylist> lastPregamePlaylist;
    std::vector<Completion<BroadcastClip>> clipImports;
    std::vector<Completion<void>> replayAcknowledgements;
};

}  // namespace quelvo::model_test
