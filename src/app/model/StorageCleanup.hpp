#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/RecordingTrash.hpp"
#include "outputs/RecordingStorage.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The saved broadcasts under the recording root and their move to the Trash. Listing, checking
// and moving touch the disk, so they run on workers; the flags below are the only guard against
// overlapping work. Nothing is ever deleted.
class StorageCleanup {
  public:
    static constexpr const char* becameActive = "Cleanup stopped because Quelvo became active.";

    struct Dependencies {
        Executor& main;
        WorkerPool& workers;
        RecordingStorageState& space;
        const BroadcastState& broadcast;
        const ProgramControl& program;
        const OutputControl& output;
        const PreflightChecks& checks;
        const BroadcastHealthHistory& healthHistory;
        const ContentControls& content;
        const ClipSlots& clips;
        std::shared_ptr<RecordingTrash> trash;
    };

    explicit StorageCleanup(Dependencies dependencies);
    ~StorageCleanup();
    StorageCleanup(const StorageCleanup&) = delete;
    StorageCleanup& operator=(const StorageCleanup&) = delete;

    // Newest first, as the last listing found them.
    const Published<std::vector<StoredBroadcast>>& storedBroadcasts() const {
        return storedBroadcasts_;
    }
    const Published<bool>& storageScanning() const { return storageScanning_; }
    // A cleanup's checks and moves are under way.
    const Published<bool>& storageCleaning() const { return storageCleaning_; }
    const Published<std::optional<std::string>>& storageScanError() const {
        return storageScanError_;
    }
    const Published<std::optional<std::string>>& storageActionMessage() const {
        return storageActionMessage_;
    }
    // The operator has read the last action's message.
    void dismissActionMessage() { storageActionMessage_.assign(std::nullopt); }

    // True while anything could be writing to the recording folder.
    bool storageCleanupBlocked() const;
    // Reads the free space again and lists the saved broadcasts; a listing under way drops the
    // second one.
    void scanStoredBroadcasts();
    // Checks every one, then moves them one by one, checking each again right before its move;
    // stops at the first failure, keeping what moved. Ignored while blocked, listing or cleaning.
    void trashStoredBroadcasts(std::vector<StoredBroadcast> broadcasts);

  private:
    void publishListing(Outcome<std::vector<StoredBroadcast>> listing);
    Task<std::string> cleanUp(std::vector<StoredBroadcast> broadcasts);
    void finishCleanup(Outcome<std::string> message);

    Published<std::optional<std::string>, StorageCleanup> storageActionMessage_;
    Published<std::optional<std::string>, StorageCleanup> storageScanError_;
    Published<bool, StorageCleanup> storageCleaning_;
    Published<bool, StorageCleanup> storageScanning_;
    Published<std::vector<StoredBroadcast>, StorageCleanup> storedBroadcasts_;
    Dependencies deps_;
    // Held weakly by listings under way, so that a listing outliving this part writes nothing.
    std::shared_ptr<StorageCleanup> self_;
    std::stop_source tasks_;
};

}  // namespace quelvo
