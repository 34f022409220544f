/*
 * Lists the saved broadcasts and moves chosen ones to Trash, one folder at a time. Disk work runs
 * on the workers, while the flags, the list and the messages are published on the main executor. A
 * finished cleanup, whether complete or stopped early, starts a new scan so that the list matches
 * the disk again.
 */
#include "model/StorageCleanup.hpp"

#include <utility>

#include "base/LinuxPlaces.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

namespace {

const std::string listingFailed = "Could not inspect saved broadcasts. Open recordings in " +
                                  linuxPlaces::fileManager + " to review them manually.";

std::string allMoved(std::size_t count) {
    return "Moved " + std::to_string(count) +
           " broadcast folder(s) to Trash. Space may not be available until you empty Trash in " +
           linuxPlaces::fileManager + ".";
}

std::string stopped(std::size_t moved, const std::string& reason) {
    return "Moved " + std::to_string(moved) + " folder(s). Cleanup stopped: " + reason;
}

// Runs on a worker: the reason `step` failed, or nothing.
template <typename F>
auto failureOf(F step) {
    return [step = std::move(step)]() -> std::optional<std::string> {
        try {
            step();
            return std::nullopt;
        } catch (...) {
            return messageOf(std::current_exception(), "The folder could not be checked.");
        }
    };
}

}  // namespace

// `self_` owns nothing, as its deleter is empty; it gives `WeakOwner` something to watch, so that
// callbacks can be tied to this object's lifetime.
StorageCleanup::StorageCleanup(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](StorageCleanup*) {}) {}

StorageCleanup::~StorageCleanup() {
    tasks_.request_stop();
}

// A single activity is enough to block. This is asked before a cleanup starts and again before
// each folder, and it leaves out `storageCleaning_`, with which a cleanup would block itself.
bool StorageCleanup::storageCleanupBlocked() const {
    const BroadcastState& b = deps_.broadcast;
    const EngineStatus& status = deps_.program.status().get();
    return status.running || status.recording || status.finalizing ||
           deps_.output.publisherStatus()->active() || deps_.checks.checksRunning().get() ||
           deps_.output.outputStarting().get() || deps_.program.busy().get() ||
           b.updateSessionActive().get() || status.replay.importing ||
           !deps_.clips.clipImports()->empty() || deps_.content.highlightLoading().get() ||
           deps_.healthHistory.active().get() || deps_.healthHistory.saving().get();
}

void StorageCleanup::scanStoredBroadcasts() {
    // The free space is refreshed even when a scan is already running; the second scan itself is
    // dropped, not queued.
    deps_.space.refreshStorage();
    if (storageScanning_.get()) return;
    storageScanning_.assign(true);
    storageScanError_.assign(std::nullopt);
    runOn(
        deps_.workers,
        [root = deps_.space.recordingRoot()] { return RecordingStorage::inventory(root); },
        deps_.main,
        WeakOwner<StorageCleanup>(self_).bind(
            [](StorageCleanup& cleanup, Outcome<std::vector<StoredBroadcast>> listing) {
                cleanup.publishListing(std::move(listing));
            }));
}

void StorageCleanup::publishListing(Outcome<std::vector<StoredBroadcast>> listing) {
    storageScanning_.assign(false);
    if (listing.ok()) {
        storedBroadcasts_.assign(std::move(listing).value());
        return;
    }
    // Empties the list so that entries from an earlier scan do not stay on offer beside the error.
    storedBroadcasts_.assign({});
    storageScanError_.assign(listingFailed);
}

void StorageCleanup::trashStoredBroadcasts(std::vector<StoredBroadcast> broadcasts) {
    // Returns without a message. A running scan also refuses the request, because it is about to
    // replace the list the choice was made from.
    if (storageCleanupBlocked() || storageScanning_.get() || storageCleaning_.get() ||
        broadcasts.empty()) {
        return;
    }
    storageCleaning_.assign(true);
    spawn(deps_.main, cleanUp(std::move(broadcasts)),
          WeakOwner<StorageCleanup>(self_).bind(
              [](StorageCleanup& cleanup, Outcome<std::string> message) {
                  cleanup.finishCleanup(std::move(message));
              }),
          tasks_.get_token());
}

// Resumes on the main executor after each step, where the activity flags are read.
Task<std::string> StorageCleanup::cleanUp(std::vector<StoredBroadcast> broadcasts) {
    const std::filesystem::path root = deps_.space.recordingRoot();
    // Checks every folder before the first move. If one of three fails, none is moved and the
    // message begins "Moved 0 folder(s)".
    auto validateAll = failureOf([broadcasts, root] {
        for (const StoredBroadcast& broadcast : broadcasts) {
            RecordingStorage::validateForTrash(broadcast, root);
        }
    });
    if (auto failure = co_await onPool(deps_.workers, std::move(validateAll))) {
        co_return stopped(0, *failure);
    }
    std::size_t moved = 0;
    for (const StoredBroadcast& broadcast : broadcasts) {
        // Work may have started while the previous folder was moving. With three folders and a
        // recording that begins during the first move, the result reports 1 moved; that folder
        // stays in Trash.
        if (storageCleanupBlocked()) co_return stopped(moved, becameActive);
        auto move = failureOf([broadcast, root, trash = deps_.trash] {
            // Validated again just before the move, since the folder may have changed while
            // earlier ones were being moved.
            RecordingStorage::validateForTrash(broadcast, root);
            trash->move(broadcast.folder);
        });
        if (auto failure = co_await onPool(deps_.workers, std::move(move))) {
            co_return stopped(moved, *failure);
        }
        ++moved;
    }
    co_return allMoved(moved);
}

void StorageCleanup::finishCleanup(Outcome<std::string> message) {
    // A cancelled cleanup publishes no message and starts no scan.
    if (message.cancelled()) return;
    storageCleaning_.assign(false);
    storageActionMessage_.assign(message.ok() ? message.value()
                                              : messageOf(message.error(), "Cleanup failed."));
    // Runs after a failure too, because some folders may have been moved before the cleanup
    // stopped.
    scanStoredBroadcasts();
}

}  // namespace quelvo
