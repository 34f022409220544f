#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "outputs/RecordingStorage.hpp"

namespace quelvo {

// The folders the operator ticked in the storage sheet. What counts is always taken from the
// current listing: a ticked folder that is gone, or protected, is not part of the selection.
class StorageSelection {
  public:
    static constexpr std::chrono::seconds olderThan{2'592'000};

    bool contains(const std::filesystem::path& folder) const { return ticked_.count(folder) > 0; }
    bool empty() const { return ticked_.empty(); }
    void set(const std::filesystem::path& folder, bool on);
    void clear() { ticked_.clear(); }
    // Ticks exactly the unprotected entries created strictly before 30 days ago.
    void selectCompletedOlderThan30Days(const std::vector<StoredBroadcast>& listed, SystemTime now);

    // The listed entries that are ticked and may be trashed, in list order.
    std::vector<StoredBroadcast> selection(const std::vector<StoredBroadcast>& listed) const;

    static std::int64_t totalBytes(const std::vector<StoredBroadcast>& broadcasts);
    // "2 selected · 1.5 GB"
    static std::string summary(const std::vector<StoredBroadcast>& broadcasts);
    static std::string confirmationTitle(const std::vector<StoredBroadcast>& pending);
    static std::string confirmationMessage(const std::vector<StoredBroadcast>& pending);

  private:
    std::set<std::filesystem::path> ticked_;
};

}  // namespace quelvo
