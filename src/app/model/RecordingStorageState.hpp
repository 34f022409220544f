#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "model/Published.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The free space of the volume that receives the recordings. A volume read may hang (a network
// mount), so it runs on a worker, never on the main executor.
class RecordingStorageState {
  public:
    // Thread-safe: called on workers.
    using StorageReader = std::function<RecordingStorageSpace(const std::filesystem::path&)>;

    RecordingStorageState(Executor& main, WorkerPool& workers, StorageReader reader,
                          std::filesystem::path recordingRoot);
    ~RecordingStorageState();
    RecordingStorageState(const RecordingStorageState&) = delete;
    RecordingStorageState& operator=(const RecordingStorageState&) = delete;

    const Published<RecordingStorageSpace>& storageSpace() const { return storageSpace_; }
    const Published<bool>& storageChecked() const { return storageChecked_; }
    const Published<bool>& storageRefreshing() const { return storageRefreshing_; }

    // The recording volume's free space in whole decimal gigabytes, once it has been read.
    std::optional<std::int64_t> freeRecordingDiskGB() const;

    const std::filesystem::path& recordingRoot() const { return recordingRoot_; }

    // One reading at a time; a call while one runs is dropped.
    void refreshStorage();
    // Reads the space now and fails with the reading's warning when recording must not start:
    // at most 10,000,000,000 free bytes, or a volume that could not be read. Then fails with the
    // system's reason when the recordings folder cannot be made or written (read-only, say).
    Task<void> requireRecordingSpace();
    // Creates the recordings folder with its parents when missing, on a worker.
    Task<void> createRecordingRoot();

  private:
    void publish(RecordingStorageSpace space);

    Published<bool, RecordingStorageState> storageRefreshing_;
    Published<bool, RecordingStorageState> storageChecked_;
    Published<RecordingStorageSpace, RecordingStorageState> storageSpace_;
    Executor& main_;
    WorkerPool& workers_;
    StorageReader reader_;
    std::filesystem::path recordingRoot_;
    // Held weakly by readings under way, so that a reading outliving this part writes nothing.
    std::shared_ptr<RecordingStorageState> self_;
};

}  // namespace quelvo
