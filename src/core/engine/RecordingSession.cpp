/*
 * Runs one recording at a time through idle, recording and finalizing, and mirrors each change
 * into the shared engine status. A start picks a session folder and makes a recorder, the ticks
 * feed it, and finish moves it aside until it answers or a deadline passes. Errors on the way
 * gather in one cause, which is published when finalizing ends.
 */
#include "engine/RecordingSession.hpp"

#include <system_error>
#include <utility>

#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

namespace {

constexpr std::int64_t segmentSeconds = 60;
constexpr double ticksPerSecond = 30;

// Does not follow links, so a dangling link under the manifest's name counts too. A failed lookup
// does not throw.
bool holdsManifest(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(folder / manifestFileName, error));
}

}  // namespace

RecordingSession::RecordingSession(EngineContext context, Executor& media,
                                   ProgramRecording::Factory makeRecorder,
                                   std::shared_ptr<const WallClock> wallClock)
    : context_(std::move(context)),
      media_(media),
      makeRecorder_(std::move(makeRecorder)),
      wallClock_(std::move(wallClock)) {}

std::filesystem::path RecordingSession::sessionFolder(const std::filesystem::path& root) {
    if (mediaDirectory_) return *mediaDirectory_;
    const std::filesystem::path folder =
        root / sessionFolderName(wallClock_->now(), Uuid::random());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw FileError("create the session folder", folder, error.value());
    if (game_) AtomicFile::write(folder / gameFileName, game_->encoded());
    // Remembered only once the folder and its game file are written, so a throw before this makes
    // the next start try a new folder.
    mediaDirectory_ = folder;
    return folder;
}

void RecordingSession::start(const std::filesystem::path& root, std::int64_t firstTick) {
    EngineStatus& status = context_.status;
    if (status.recording || status.finalizing) return;
    // A folder that already has a manifest is not recorded into again; one without, as after a
    // start that failed, is reused.
    if (mediaDirectory_ && holdsManifest(*mediaDirectory_)) mediaDirectory_.reset();
    try {
        const std::filesystem::path folder = sessionFolder(root);
        ProgramRecording::Settings settings;
        settings.directory = folder;
        settings.segmentSeconds = segmentSeconds;
        settings.game = game_;
        // An error reported here only records the cause; the recording itself goes on until finish
        // is called.
        settings.onError = [this, hop = context_.hop](const QuelvoError& error) {
            hop([this, message = error.message()] { failed(message); }, nullptr);
        };
        recorder_ = makeRecorder_(media_, std::move(settings));
        cause_.reset();
        startTick_ = firstTick;
        status.recording = true;
        status.recordingDirectory = folder;
        status.lastError.reset();
        status.recordingFailure.reset();
    } catch (const std::exception& error) {
        status.lastError = error.what();
    }
    context_.report();
}

void RecordingSession::append(const I420FrameRef& video, std::span<const float> audio,
                              std::int64_t tick) {
    if (!recorder_) return;
    recorder_->append(video, audio, tick);
    EngineStatus& status = context_.status;
    // Counts the current tick too: with a first tick of 900, tick 929 gives 30 / 30 = 1 second.
    status.recordingSeconds = double(tick - startTick_ + 1) / ticksPerSecond;
    status.droppedFrames = recorder_->droppedVideoFrames();
    status.droppedAudioBuffers = recorder_->droppedAudioBuffers();
}

void RecordingSession::finish(std::optional<QuelvoError> error, std::function<void()> completion) {
    EngineStatus& status = context_.status;
    if (status.finalizing) {
        if (completion) finishCallbacks_.push_back(std::move(completion));
        return;
    }
    // With nothing to finish, the completion runs at once and the error is dropped.
    if (!recorder_) {
        if (completion) completion();
        return;
    }
    if (completion) finishCallbacks_.push_back(std::move(completion));
    if (error) failed(error->message());
    // Emptying recorder_ makes append ignore the ticks that arrive while the recorder finalizes.
    finishing_ = std::move(recorder_);
    status.recording = false;
    status.finalizing = true;
    context_.report();

    // Numbers this finish, so that an answer or deadline belonging to an earlier one can be told
    // apart.
    const std::uint64_t finish = ++finish_;
    // Used only to compare addresses, never dereferenced, since the recorder may be gone by then.
    const ProgramRecording* recorder = finishing_.get();
    const EngineContext::Hop hop = context_.hop;
    deadline_ = media_.postAfter(finalizationDeadline, [this, hop, finish] {
        const auto givenUp = std::make_exception_ptr(QuelvoError(finalizationFailedMessage));
        hop([this, finish, givenUp] { finished(finish, nullptr, Outcome<void>(givenUp)); },
            nullptr);
    });
    // The answer is taken on a later turn of the media executor, so a recorder that answers
    // inside `stop` still finds the engine in a consistent state.
    finishing_->stop(std::move(error), [this, hop, finish, recorder](RecordingResult result) {
        hop([this, finish, recorder,
             ended = Outcome<void>(result.error())] { finished(finish, recorder, ended); },
            nullptr);
    });
}

// Reached from the recorder's answer or, with a null recorder, from the deadline; whichever comes
// first settles the finish.
void RecordingSession::finished(std::uint64_t finish, const ProgramRecording* recorder,
                                const Outcome<void>& ended) {
    if (finish != finish_ || !context_.status.finalizing) {
        // A recorder that was given up on has answered after all.
        std::erase_if(givenUp_, [recorder](const auto& kept) { return kept.get() == recorder; });
        return;
    }
    deadline_.cancel();
    if (recorder) {
        finishing_.reset();
    } else {
        // Kept alive until its own late answer erases it above.
        givenUp_.push_back(std::move(finishing_));
    }
    EngineStatus& status = context_.status;
    status.finalizing = false;
    if (!ended.ok()) failed(messageOf(ended.error(), finalizationFailedMessage));
    // Also a recording that went on after losing part of itself.
    status.recordingFailure = cause_;
    context_.report();
    // The list is emptied before the callbacks run, and finalizing is already false, so a callback
    // may start or finish a recording itself.
    for (auto& waiting : std::exchange(finishCallbacks_, {})) waiting();
}

// The first cause wins: a later error leaves both it and lastError on the earlier message, until a
// successful start clears it.
void RecordingSession::failed(const std::string& message) {
    if (!cause_) cause_ = message;
    context_.status.lastError = *cause_;
}

bool RecordingSession::setGame(std::optional<RecordingManifest::GameIdentity> game) {
    if (context_.status.recording || context_.status.finalizing) return false;
    game_ = std::move(game);
    // The game file is written only when a folder is created, so a changed game needs a new
    // folder.
    mediaDirectory_.reset();
    return true;
}

}  // namespace quelvo
