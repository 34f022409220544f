#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/InternetDate.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// What a session folder holds about its recording ("manifest.json"), and the game it belongs to
// ("game.json").
struct RecordingManifest {
    // The game or locally defined broadcast being recorded.
    struct GameIdentity {
        Uuid id;
        std::string code;  // empty when the broadcast has none
        std::string title;
        std::string watchURL;  // empty when there is none

        bool operator==(const GameIdentity&) const = default;
        // Compact JSON, as "game.json" holds it.
        std::string encoded() const;
    };

    struct Segment {
        std::string file;
        double startSeconds = 0;     // on the recording's time line
        double durationSeconds = 0;  // 0 while the segment is open
        bool completed = false;
        std::optional<std::string> error;

        bool operator==(const Segment&) const = default;
    };

    static constexpr std::int64_t currentSchemaVersion = 1;
    // Segment files are numbered in four digits: 9,999 segments of a minute, about 166 hours.
    static constexpr std::size_t maximumSegments = 9'999;
    // One pretty-printed segment entry, a writer's error text included, stays well within this.
    static constexpr std::size_t maximumSegmentEntryBytes = 1'024;
    // Readers refuse a larger "manifest.json" unread: room for the longest recording's segments
    // besides the fields of the session and its game.
    static constexpr std::size_t maximumBytes = 65'536 + maximumSegments * maximumSegmentEntryBytes;

    std::int64_t schemaVersion = currentSchemaVersion;
    SystemTime createdAt;
    std::string mode = "local-test";
    std::optional<GameIdentity> game;
    std::int64_t width = 1280;
    std::int64_t height = 720;
    std::int64_t fps = 30;
    std::int64_t sampleRate = 48000;
    std::int64_t channels = 2;
    std::string state = "recording";
    std::vector<Segment> segments;
    std::int64_t droppedVideoFrames = 0;
    std::int64_t droppedAudioBuffers = 0;

    bool operator==(const RecordingManifest&) const = default;

    // A new recording's manifest: "local-game" with a game, else "local-test".
    static RecordingManifest begun(SystemTime createdAt, std::optional<GameIdentity> game);

    // Pretty-printed with sorted keys, dates in whole seconds with "Z".
    std::string encoded() const;
    // Throws JsonError for a document over `maximumBytes`, invalid JSON, a missing key or a value
    // of the wrong type, or a date in another form. Any schema version is read: whether it is
    // one we understand is the reader's decision.
    static RecordingManifest decode(std::string_view bytes);
};

// "Quelvo-" + the creation time in UTC with every ":" as "-" + "-" + the first six characters of
// the UUID's upper-case text: "Quelvo-2026-12-25T19-00-00Z-3F2A9C".
std::string sessionFolderName(SystemTime createdAt, const Uuid& uuid);

inline constexpr std::string_view sessionFolderPrefix = "Quelvo-";
inline constexpr std::string_view manifestFileName = "manifest.json";
inline constexpr std::string_view gameFileName = "game.json";

}  // namespace quelvo
