#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/InternetDate.hpp"

namespace quelvo {

// A session folder found under the recording root, as inspected.
struct StoredBroadcast {
    std::filesystem::path folder;  // also its identity
    std::string title;             // the game's title, else the folder's name
    SystemTime createdAt;          // the manifest's, else the folder's creation, else the far past
    std::int64_t bytes = 0;        // every regular file inside, links neither followed nor counted
    std::optional<std::string> protectedReason;  // why it must not be trashed from the program
    std::string manifestHash;  // SHA-256 of "manifest.json" as read, empty when it was not read

    bool canTrash() const { return !protectedReason; }
    bool operator==(const StoredBroadcast&) const = default;
};

// The stored recordings under a recording root. Reads only, never follows a link inside a
// session folder, and may run on any thread. File-system failures throw FileError.
namespace RecordingStorage {

// Every session folder directly under `root`, newest first; empty when `root` does not exist.
std::vector<StoredBroadcast> inventory(const std::filesystem::path& root);

// Inspects the folder afresh and refuses (QuelvoError) unless it may be trashed and is unchanged
// since `shown` was taken: same manifest bytes, same byte total.
void validateForTrash(const StoredBroadcast& shown, const std::filesystem::path& root);

// `validateForTrash`, then the folder goes to the user's Trash (a rename, never a copy).
void moveToTrash(const StoredBroadcast& shown, const std::filesystem::path& root);

}  // namespace RecordingStorage

}  // namespace quelvo
