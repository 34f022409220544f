/*
 * Turns the operator's capture, drop and file panel actions into engine calls, and keeps a
 * thumbnail in step with the replay file the engine reports. Imports by drop and by panel meet in
 * one gate that raises the import flag, has a worker test the file and returns to the main
 * executor before the engine is asked. The flag falls when the file is refused or the engine's
 * import ends. Status changes drive the thumbnail separately, and a newer file stops the load of
 * the older one.
 */
#include "model/ReplayControls.hpp"

#include <utility>

#include "platform/LocalFile.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

// The empty deleter means self_ owns nothing: it exists only so that weak references to this
// object can be handed out and expire with it.
ReplayControls::ReplayControls(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](ReplayControls*) {}) {
    status_ = deps_.program.status().changed().connect([this] { followReplayFile(); });
}

// The stop request matters because a thumbnail read may still be waiting: once resumed, it checks
// the token before it touches a member.
ReplayControls::~ReplayControls() {
    status_.disconnect();
    replayThumbnailTask_.request_stop();
}

void ReplayControls::captureReplay() {
    // Nothing is captured while an update session is active or the program is still in pregame.
    if (deps_.broadcast.updateSessionActive().get() || deps_.program.status()->pregame) return;
    deps_.engine.captureReplay(deps_.recordingRoot, replayOptions_.get());
}

void ReplayControls::importReplay(const std::filesystem::path& file) {
    importIfRegular(file, notLocalFile);
}

void ReplayControls::importDropped(const std::optional<std::filesystem::path>& file) {
    if (!file) {
        deps_.notice.post(dropRefusal);
        return;
    }
    importIfRegular(*file, dropRefusal);
}

void ReplayControls::importIfRegular(const std::filesystem::path& file, const char* refusal) {
    // A second import during a running one is dropped without a notice, so the flag belongs to one
    // import at a time.
    if (deps_.broadcast.updateSessionActive().get() || replayImportRequested_.get()) return;
    replayImportRequested_.assign(true);
    // The file system may be a slow mount: the address is looked at on a worker.
    runOn(
        deps_.workers, [file] { return isLocalRegularFile(file); }, deps_.main,
        WeakOwner<ReplayControls>(self_).bind(
            [file, refusal](ReplayControls& replays, Outcome<bool> regular) {
                // A check that itself failed counts as a refusal. On success the flag stays
                // raised, and importChecked takes over clearing it.
                if (regular.ok() && regular.value()) {
                    replays.importChecked(file);
                    return;
                }
                replays.replayImportRequested_.assign(false);
                replays.deps_.notice.post(std::string(refusal));
            }));
}

void ReplayControls::importChecked(std::filesystem::path file) {
    // The outcome is not looked at here: success and failure both lower the flag, so another
    // import can begin.
    spawn(deps_.main, deps_.engine.importReplay(std::move(file), deps_.recordingRoot),
          WeakOwner<ReplayControls>(self_).bind([](ReplayControls& replays, Outcome<void>) {
              replays.replayImportRequested_.assign(false);
          }));
}

void ReplayControls::chooseReplayFile() {
    if (!deps_.fileChooser) return;
    // The executor is captured by itself because the panel may answer after this object is gone,
    // when deps_ could no longer be read.
    Executor& main = deps_.main;
    deps_.fileChooser->chooseFile(
        {chooserMessage, {"video/*", "image/jpeg", "image/png"}, false, ""},
        [owner = WeakOwner<ReplayControls>(self_),
         &main](std::optional<std::filesystem::path> file) {
            // No file means there is nothing to import, so the flag is never raised.
            if (!file) return;
            owner.post(main, [file = std::move(*file)](ReplayControls& replays) {
                replays.importReplay(file);
            });
        });
}

void ReplayControls::revealReplay() {
    const auto& file = deps_.program.status()->replay.clipURL;
    if (file && deps_.revealer) deps_.revealer->reveal(*file);
}

void ReplayControls::followReplayFile() {
    const std::optional<std::filesystem::path>& file = deps_.program.status()->replay.clipURL;
    // The status changes for other reasons too; without this comparison each change would restart
    // the load and blank the thumbnail.
    if (file == replayFile_) return;
    replayFile_ = file;
    loadReplayThumbnail(file);
}

void ReplayControls::loadReplayThumbnail(const std::optional<std::filesystem::path>& file) {
    // A stop source cannot be reset once stopped, so the new load gets a fresh one. The old
    // picture is cleared at once, so it never stands beside a different file.
    replayThumbnailTask_.request_stop();
    replayThumbnailTask_ = std::stop_source();
    replayThumbnail_.assign(nullptr);
    if (!file) return;
    const std::stop_token stop = replayThumbnailTask_.get_token();
    spawn(
        deps_.main, showThumbnail(stop, *file, deps_.program.status()->replay.isStill),
        [](Outcome<void>) {}, stop);
}

// Stopped through `replayThumbnailTask_` when a newer replay comes or the part goes: past the
// read the part is still there. A file that gives no picture leaves the thumbnail empty.
Task<void> ReplayControls::showThumbnail(std::stop_token stop, std::filesystem::path file,
                                         bool still) {
    ReplayThumbnail thumbnail = co_await deps_.loadThumbnail(std::move(file), still);
    if (stop.stop_requested()) co_return;
    replayThumbnail_.assign(std::make_shared<const ReplayThumbnail>(std::move(thumbnail)));
}

Task<ReplayThumbnail> readReplayThumbnail(WorkerPool& workers, std::filesystem::path file,
                                          bool still) {
    // The path is moved into the closure, so the worker reads its own copy.
    auto read = [file = std::move(file), still] {
        return still ? ReplayThumbnail::ofStill(file) : ReplayThumbnail::ofMovie(file);
    };
    co_return co_await onPool(workers, std::move(read));
}

}  // namespace quelvo
