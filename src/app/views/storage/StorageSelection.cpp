/*
 * Remembers ticks as a set of folder paths and turns them into broadcasts only when given a
 * listing. The static methods know nothing of the ticks: they count and word whatever list they
 * receive, so a caller passes them the result of `selection`.
 */
#include "views/storage/StorageSelection.hpp"

#include <numeric>

#include "outputs/RecordingStorageSpace.hpp"

namespace quelvo {

void StorageSelection::set(const std::filesystem::path& folder, bool on) {
    if (on) {
        ticked_.insert(folder);
    } else {
        ticked_.erase(folder);
    }
}

void StorageSelection::selectCompletedOlderThan30Days(const std::vector<StoredBroadcast>& listed,
                                                      SystemTime now) {
    // The limit is 2,592,000 seconds, or 30 × 86,400. An entry created exactly at the cutoff stays
    // unticked, and earlier ticks are dropped first, including those set by hand.
    const SystemTime cutoff = now - olderThan;
    ticked_.clear();
    for (const StoredBroadcast& broadcast : listed) {
        if (broadcast.canTrash() && broadcast.createdAt < cutoff) ticked_.insert(broadcast.folder);
    }
}

std::vector<StoredBroadcast> StorageSelection::selection(
    const std::vector<StoredBroadcast>& listed) const {
    std::vector<StoredBroadcast> chosen;
    for (const StoredBroadcast& broadcast : listed) {
        // `set` accepts any folder without a check, so protection is tested here against the
        // listing passed in.
        if (broadcast.canTrash() && contains(broadcast.folder)) chosen.push_back(broadcast);
    }
    return chosen;
}

std::int64_t StorageSelection::totalBytes(const std::vector<StoredBroadcast>& broadcasts) {
    // The typed zero makes the running sum 64-bit; a plain `0` would make it an `int`, too small
    // for totals of a few gigabytes.
    return std::accumulate(
        broadcasts.begin(), broadcasts.end(), std::int64_t(0),
        [](std::int64_t sum, const StoredBroadcast& broadcast) { return sum + broadcast.bytes; });
}

std::string StorageSelection::summary(const std::vector<StoredBroadcast>& broadcasts) {
    return std::to_string(broadcasts.size()) + " selected · " +
           RecordingStorageSpace::format(totalBytes(broadcasts));
}

std::string StorageSelection::confirmationTitle(const std::vector<StoredBroadcast>& pending) {
    return "Move " + std::to_string(pending.size()) + " broadcast folder(s) to Trash?";
}

std::string StorageSelection::confirmationMessage(const std::vector<StoredBroadcast>& pending) {
    return RecordingStorageSpace::format(totalBytes(pending)) +
           " selected. These local recordings and clips will move to Trash. Keep an archive "
           "elsewhere if you need them later. Online broadcasts and scores are unchanged.";
}

}  // namespace quelvo
