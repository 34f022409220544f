/*
 * Passes the model's engine calls straight on to the one engine this object owns, adding no state,
 * checks or queueing of its own. Arguments taken by value are handed on, the larger ones moved, so
 * the engine receives them without a further copy. The exception is the static release, which
 * takes part in teardown: it gives up a shared hold on the control and may block until the
 * engine's state is gone.
 */
#include "model/QuelvoEngineControl.hpp"

#include <utility>

namespace quelvo {

QuelvoEngineControl::QuelvoEngineControl(std::unique_ptr<QuelvoEngine> engine)
    : engine_(std::move(engine)) {}

void QuelvoEngineControl::setOnStatus(StatusCallback callback) {
    engine_->setOnStatus(std::move(callback));
}

// Clears the caller's pointer in each case; an already empty one returns at once. With two holders
// the count reads 2, so this call only drops its hold and does not wait. The remaining holder then
// reads 1, destroys control and engine in the reset, and blocks until the state is gone.
void QuelvoEngineControl::release(std::shared_ptr<QuelvoEngineControl>& control) {
    if (!control) return;
    // Taken before the reset, since the engine may no longer exist afterwards. The shared future
    // keeps its own result state, so it can still be waited on.
    const std::shared_future<void> gone = control->engine().stateGone();
    // Must also be read before the reset, which empties the pointer. The answer holds only while
    // no other thread copies or drops a hold.
    const bool last = control.use_count() == 1;
    control.reset();
    if (last) gone.wait();
}

void QuelvoEngineControl::start(ProgramInputs inputs) {
    engine_->start(std::move(inputs));
}

void QuelvoEngineControl::stop(std::function<void()> completion) {
    engine_->stop(std::move(completion));
}

void QuelvoEngineControl::startRecording(std::filesystem::path root) {
    engine_->startRecording(std::move(root));
}

void QuelvoEngineControl::stopRecording(std::function<void()> completion) {
    engine_->stopRecording(std::move(completion));
}

void QuelvoEngineControl::setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) {
    engine_->setRecordingGame(std::move(game));
}

void QuelvoEngineControl::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    engine_->setAudio(gainDB, muted, testTone, delayMS);
}

void QuelvoEngineControl::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    engine_->setAmbient(gainDB, muted, delayMS);
}

void QuelvoEngineControl::setPictureInPicture(PictureInPicture pip, CameraSlot camera) {
    engine_->setPictureInPicture(pip, camera);
}

void QuelvoEngineControl::setScoreboard(Scoreboard board,
                                        std::optional<std::uint64_t> traceRevision) {
    engine_->setScoreboard(std::move(board), traceRevision);
}

void QuelvoEngineControl::setScoreboardPlacement(ScoreboardPlacement placement) {
    engine_->setScoreboardPlacement(placement);
}

void QuelvoEngineControl::setBanner(BroadcastBanner banner) {
    engine_->setBanner(std::move(banner));
}

void QuelvoEngineControl::setBreakMessage(BreakMessage message) {
    engine_->setBreakMessage(message);
}

void QuelvoEngineControl::setBreakDetails(BreakScreenDetails details) {
    engine_->setBreakDetails(std::move(details));
}

void QuelvoEngineControl::setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                                     std::optional<HighlightPlaylist> playlist) {
    engine_->setPregame(on, std::move(source), std::move(playlist));
}

void QuelvoEngineControl::clearClipPlayback() {
    engine_->clearClipPlayback();
}

void QuelvoEngineControl::toggleClip(BroadcastClip clip, int slot) {
    engine_->toggleClip(std::move(clip), slot);
}

void QuelvoEngineControl::importBroadcastClip(std::filesystem::path source,
                                              std::filesystem::path root,
                                              BroadcastClipPreparer::Completion completion) {
    engine_->importBroadcastClip(std::move(source), std::move(root), std::move(completion));
}

void QuelvoEngineControl::captureReplay(std::filesystem::path root, ReplayOptions options) {
    engine_->captureReplay(std::move(root), options);
}

void QuelvoEngineControl::importReplay(std::filesystem::path source, std::filesystem::path root,
                                       std::function<void()> acknowledged) {
    engine_->importReplay(std::move(source), std::move(root), std::move(acknowledged));
}

}  // namespace quelvo
