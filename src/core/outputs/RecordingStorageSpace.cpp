/*
 * Measures the free space for recordings and turns it into a decision, a label and a warning.
 * Reading the volume makes one value, and the answers then come from that number alone, so they
 * agree with each other until a new value is read. An unknown amount is treated like too little:
 * it blocks recording and asks for attention.
 */
#include "outputs/RecordingStorageSpace.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "platform/VolumeSpace.hpp"

namespace quelvo {

RecordingStorageSpace::RecordingStorageSpace(std::optional<std::int64_t> available)
    : availableBytes(available ? std::optional(std::max<std::int64_t>(*available, 0))
                               : std::nullopt) {}

RecordingStorageSpace RecordingStorageSpace::read(const std::filesystem::path& root) {
    std::filesystem::path path = root;
    std::error_code failure;
    // Looks at the path itself rather than a link's target, so a link that points nowhere stops
    // the climb instead of being passed over for its parent. The climb also ends at the root
    // directory, which has no relative part.
    while (!std::filesystem::exists(std::filesystem::symlink_status(path, failure)) &&
           path.has_relative_path()) {
        path = path.parent_path();
    }
    try {
        const auto space = VolumeSpace::read(path);
        const auto limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        // The unsigned count is capped before the cast, since a value above the signed maximum
        // would turn negative and then be raised to 0 by the constructor.
        return RecordingStorageSpace(std::int64_t(std::min(space.availableBytes, limit)));
    } catch (const std::exception&) {
        return RecordingStorageSpace();
    }
}

std::string RecordingStorageSpace::format(std::int64_t bytes) {
    if (bytes < 1000 && bytes > -1000)
        return fmt::format("{} {}", bytes, bytes == 1 ? "byte" : "bytes");
    struct Unit {
        double size;
        const char* name;
        int decimals;
    };
    static constexpr Unit units[] = {
        {1e15, "PB", 2}, {1e12, "TB", 2}, {1e9, "GB", 2}, {1e6, "MB", 1}, {1e3, "KB", 0}};
    const double magnitude = double(bytes < 0 ? -bytes : bytes);
    // Units run from largest to smallest and the first that fits is used. Values under 1000 were
    // answered above, so KB fits at the latest. 12,345,678,901 bytes pass PB and TB and print as
    // "12.35 GB".
    for (const Unit& unit : units) {
        if (magnitude < unit.size) continue;
        std::string number = fmt::format("{:.{}f}", double(bytes) / unit.size, unit.decimals);
        // Only digits after a point may be trimmed: "10.00" becomes "10", while the KB form "500"
        // has no point and must keep its zeros.
        if (number.find('.') != std::string::npos) {
            number.erase(number.find_last_not_of('0') + 1);
            if (number.back() == '.') number.pop_back();
        }
        return number + " " + unit.name;
    }
    return {};
}

// The limit itself still blocks: exactly 10,000,000,000 bytes is too little, one byte more is
// enough.
bool RecordingStorageSpace::blocksRecording() const {
    return !availableBytes || *availableBytes <= minimumBytes;
}

bool RecordingStorageSpace::needsAttention() const {
    return !availableBytes || *availableBytes < recommendedBytes;
}

std::string RecordingStorageSpace::label() const {
    if (!availableBytes) return "Storage not verified";
    return format(*availableBytes) + " available";
}

// Gives a text in exactly the cases where needsAttention is true. The lower limit is tested first,
// because an amount under it is also under the recommended one.
std::optional<std::string> RecordingStorageSpace::warning() const {
    if (!availableBytes) {
        return "Recording disk space could not be checked. Open Storage and refresh before "
               "recording.";
    }
    if (*availableBytes <= minimumBytes) {
        return "Recording disk: " + format(*availableBytes) +
               " available. Free more than 10 GB before recording. Open Storage to review saved "
               "broadcasts.";
    }
    if (*availableBytes < recommendedBytes) {
        return "Recording disk: " + format(*availableBytes) +
               " available. At least 20 GB is recommended before a game. Review Storage before "
               "recording.";
    }
    return std::nullopt;
}

}  // namespace quelvo
