/*
 * Measures the space for recordings and decides whether one may start. The background refresh and
 * the check before a recording call the same reader on a worker and store the reading through
 * publish, so both update the same published values. The refresh turns a failure into an empty
 * reading, while the check throws to its caller.
 */
#include "model/RecordingStorageState.hpp"

#include <fmt/format.h>

#include <cstring>
#include <utility>

#include "base/QuelvoError.hpp"
#include "platform/Folder.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

namespace {

// Room is not enough: a folder turned read-only, or one that cannot be made (its drive gone),
// refuses the recording before it starts, with the system's reason. A missing folder is made, as
// the recording would make it.
void requireWritableFolder(const std::filesystem::path& root) {
    const std::string name = root.filename().string();
    std::error_code made;
    // A folder that already exists sets no error here, so only a real failure to create it is
    // reported.
    std::filesystem::create_directories(root, made);
    if (made) {
        throw QuelvoError(
            fmt::format("The recordings folder {} could not be made: {}.", name, made.message()));
    }
    // The value is an errno number, which strerror turns into the system's reason.
    if (const std::optional<int> refusal = Folder::refusesNewFiles(root)) {
        throw QuelvoError(fmt::format("The recordings folder {} could not be written: {}.", name,
                                      std::strerror(*refusal)));
    }
}

}  // namespace

RecordingStorageState::RecordingStorageState(Executor& main, WorkerPool& workers,
                                             StorageReader reader,
                                             std::filesystem::path recordingRoot)
    : main_(main),
      workers_(workers),
      reader_(std::move(reader)),
      recordingRoot_(std::move(recordingRoot)),
      self_(this, [](RecordingStorageState*) {}) {}

RecordingStorageState::~RecordingStorageState() = default;

std::optional<std::int64_t> RecordingStorageState::freeRecordingDiskGB() const {
    // storageChecked_ also turns true after a failed refresh, so the byte count is tested
    // separately.
    if (!storageChecked_.get() || !storageSpace_->availableBytes) return std::nullopt;
    // Integer division rounds down: 10,999,999,999 bytes gives 10.
    return *storageSpace_->availableBytes / 1'000'000'000;
}

void RecordingStorageState::refreshStorage() {
    if (storageRefreshing_.get()) return;
    storageRefreshing_.assign(true);
    runOn(
        workers_, [reader = reader_, root = recordingRoot_] { return reader(root); }, main_,
        WeakOwner<RecordingStorageState>(self_).bind(
            [](RecordingStorageState& state, Outcome<RecordingStorageSpace> space) {
                // A failed read still publishes and still clears the flag below; otherwise every
                // later refresh would be dropped.
                state.publish(space.ok() ? space.value() : RecordingStorageSpace());
                state.storageRefreshing_.assign(false);
            }));
}

Task<void> RecordingStorageState::requireRecordingSpace() {
    // The reader and path are copied so the worker does not touch this object. The code after the
    // wait does, so the object must outlive the task.
    auto read = [reader = reader_, root = recordingRoot_] { return reader(root); };
    const RecordingStorageSpace space = co_await onPool(workers_, std::move(read));
    // Published before it is judged, so a refusal and the displayed space come from the same
    // reading.
    publish(space);
    // The limit itself is refused: 10,000,000,000 bytes fails and 10,000,000,001 passes.
    if (!space.availableBytes || *space.availableBytes <= RecordingStorageSpace::minimumBytes) {
        throw QuelvoError(space.warning().value_or("Check recording storage before continuing."));
    }
    auto writable = [root = recordingRoot_] { requireWritableFolder(root); };
    co_await onPool(workers_, std::move(writable));
}

Task<void> RecordingStorageState::createRecordingRoot() {
    auto create = [root = recordingRoot_] { std::filesystem::create_directories(root); };
    co_await onPool(workers_, std::move(create));
}

void RecordingStorageState::publish(RecordingStorageSpace space) {
    // The space is assigned before the flag, so whoever reacts to storageChecked_ finds the new
    // reading.
    storageSpace_.assign(std::move(space));
    storageChecked_.assign(true);
}

}  // namespace quelvo
