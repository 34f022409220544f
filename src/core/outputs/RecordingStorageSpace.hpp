#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quelvo {

// The free space of the volume that holds the recordings, and whether it allows a recording.
struct RecordingStorageSpace {
    static constexpr std::int64_t minimumBytes = 10'000'000'000;
    static constexpr std::int64_t recommendedBytes = 20'000'000'000;

    // Absent when the free space could not be read (storage not verified).
    std::optional<std::int64_t> availableBytes;

    // A negative count is kept as 0.
    explicit RecordingStorageSpace(std::optional<std::int64_t> available = std::nullopt);

    // Reads the volume of `root`, or of its nearest existing parent while it does not exist yet.
    // Never fails: what cannot be read is absent.
    static RecordingStorageSpace read(const std::filesystem::path& root);

    // A byte count in decimal units: "10 GB", "12.35 GB", "1.5 MB", "523 KB", "999 bytes".
    static std::string format(std::int64_t bytes);

    bool blocksRecording() const;
    bool needsAttention() const;
    std::string label() const;
    std::optional<std::string> warning() const;

    bool operator==(const RecordingStorageSpace&) const = default;
};

}  // namespace quelvo
