#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/EngineContext.hpp"
#include "engine/ProgramRecording.hpp"
#include "outputs/RecordingManifest.hpp"
#include "platform/Clock.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

// The engine's recording: idle, recording or finalizing, and the session folder of the current
// game that recordings, replays and clips share. Used only on the media executor.
class RecordingSession {
  public:
    RecordingSession(EngineContext context, Executor& media, ProgramRecording::Factory makeRecorder,
                     std::shared_ptr<const WallClock> wallClock);

    // Starts a recording whose first tick is `firstTick`, when idle; reports when it starts or
    // fails. The caller checks that the program runs.
    void start(const std::filesystem::path& root, std::int64_t firstTick);
    // Finishes the running recording with `error`; `completion` runs exactly once on the media
    // executor, after the recording running or finishing now has been finished.
    void finish(std::optional<QuelvoError> error, std::function<void()> completion);
    // The game of the next session folder; refused (false) while recording or finalizing.
    bool setGame(std::optional<RecordingManifest::GameIdentity> game);
    // The session folder under `root`, made with its "game.json" on first use. Throws with the
    // file system's text.
    std::filesystem::path sessionFolder(const std::filesystem::path& root);
    // Whether a recorder takes ticks now.
    bool recording() const { return recorder_ != nullptr; }
    // Writes one tick when recording and updates the recording's counters; throws when the
    // recorder refuses it.
    void append(const I420FrameRef& video, std::span<const float> audio, std::int64_t tick);

    // A backstop beyond the recorder's own finalization deadline: a recorder that has still not
    // answered by then is given up, the finish ends with `finalizationFailedMessage` and
    // everyone waiting is answered.
    static constexpr Nanoseconds finalizationDeadline = std::chrono::seconds(45);
    static constexpr const char* finalizationFailedMessage = "Recording finalization failed";

  private:
    // Shows the recording's first failure, which `message` may be.
    void failed(const std::string& message);
    // `recorder` is none when the backstop gave it up.
    void finished(std::uint64_t finish, const ProgramRecording* recorder,
                  const Outcome<void>& ended);

    EngineContext context_;
    Executor& media_;
    ProgramRecording::Factory makeRecorder_;
    std::shared_ptr<const WallClock> wallClock_;

    std::unique_ptr<ProgramRecording> recorder_;
    // The recorder whose files are being finished, the finish's number, and recorders given up
    // on, kept until they answer after all.
    std::unique_ptr<ProgramRecording> finishing_;
    std::uint64_t finish_ = 0;
    TimerHandle deadline_;
    std::vector<std::unique_ptr<ProgramRecording>> givenUp_;
    // Everyone waiting for the running finish, in the order they asked.
    std::vector<std::function<void()>> finishCallbacks_;
    std::optional<std::filesystem::path> mediaDirectory_;
    std::optional<RecordingManifest::GameIdentity> game_;
    std::int64_t startTick_ = 0;
    // What first went wrong with the current recording: the operator's message to its end.
    std::optional<std::string> cause_;
};

}  // namespace quelvo
