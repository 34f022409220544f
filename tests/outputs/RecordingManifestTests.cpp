/*
 * Pins down the JSON text of a RecordingManifest, byte for byte where the layout matters, and what
 * `decode` accepts or refuses. Most tests start from `sample()`, a recording that ended in error,
 * and either encode it, read it back or damage its text in one place and expect a JsonError. The
 * limits on segments and bytes are tested together, since the longest manifest has to fit the size
 * `decode` takes.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/JsonError.hpp"
#include "outputs/RecordingManifest.hpp"

namespace quelvo {
namespace {

const SystemTime christmas{std::chrono::seconds(1'798'225'200)};  // 2026-12-25T19:00:00Z
const Uuid gameId = *Uuid::parse("3f2a9c41-0b7d-4e8a-9c55-12ab34cd56ef");

// The second segment starts at 60, where the first ends, and carries an error, so one sample
// covers both an entry with an "error" key and one without.
RecordingManifest sample() {
    auto manifest = RecordingManifest::begun(
        christmas, RecordingManifest::GameIdentity{gameId, "48213", "Eagles vs Hawks",
                                                   "https://watch.example/g/48213"});
    manifest.segments = {{"program-0001.mov", 0, 60, true, std::nullopt},
                         {"program-0002.mov", 60, 12.5, false, "Recording finalization failed"}};
    manifest.droppedVideoFrames = 3;
    manifest.state = "error";
    return manifest;
}

TEST(RecordingManifestTest, WritesSortedPrettyJsonWithWholeSecondDates) {
    EXPECT_EQ(sample().encoded(), R"({
  "channels": 2,
  "createdAt": "2026-12-25T19:00:00Z",
  "droppedAudioBuffers": 0,
  "droppedVideoFrames": 3,
  "fps": 30,
  "game": {
    "code": "48213",
    "id": "3F2A9C41-0B7D-4E8A-9C55-12AB34CD56EF",
    "title": "Eagles vs Hawks",
    "watchURL": "https://watch.example/g/48213"
  },
  "height": 720,
  "mode": "local-game",
  "sampleRate": 48000,
  "schemaVersion": 1,
  "segments": [
    {
      "completed": true,
      "durationSeconds": 60,
      "file": "program-0001.mov",
      "startSeconds": 0
    },
    {
      "completed": false,
      "durationSeconds": 12.5,
      "error": "Recording finalization failed",
      "file": "program-0002.mov",
      "startSeconds": 60
    }
  ],
  "state": "error",
  "width": 1280
})");
}

TEST(RecordingManifestTest, WithoutAGameThereIsNoGameKeyAndTheModeIsTest) {
    // The 999 ms must be cut off, not rounded: rounding would give 19:00:01Z.
    const auto manifest =
        RecordingManifest::begun(christmas + std::chrono::milliseconds(999), std::nullopt);
    const std::string text = manifest.encoded();
    EXPECT_EQ(manifest.mode, "local-test");
    EXPECT_EQ(text.find("\"game\""), std::string::npos);
    EXPECT_NE(text.find("\"createdAt\": \"2026-12-25T19:00:00Z\""), std::string::npos);
    EXPECT_NE(text.find("\"segments\": []"), std::string::npos);
}

TEST(RecordingManifestTest, ReadsBackWhatItWrites) {
    const auto manifest = sample();
    const auto decoded = RecordingManifest::decode(manifest.encoded());
    EXPECT_EQ(decoded, manifest);
    // Comparing the text as well shows that a manifest read and saved again does not change on
    // disk.
    EXPECT_EQ(decoded.encoded(), manifest.encoded());
}

TEST(RecordingManifestTest, GameIdentityIsCompactJsonForGameFile) {
    // An empty code or watchURL stays in the text as "", so a reader finds the same four keys in
    // either case.
    const RecordingManifest::GameIdentity adHoc{gameId, "", "Scrimmage", ""};
    EXPECT_EQ(
        adHoc.encoded(),
        R"({"code":"","id":"3F2A9C41-0B7D-4E8A-9C55-12AB34CD56EF","title":"Scrimmage","watchURL":""})");
}

TEST(RecordingManifestTest, RefusesManifestsThatAreNotOfThisForm) {
    const std::string good = sample().encoded();
    // Changes the first place where `from` stands. `from` must occur in the sample's text:
    // otherwise `find` gives npos and `replace` throws std::out_of_range, which ends the test.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Apart from the first, each text is still well-formed JSON, so the refusal has to come from
    // the manifest's own rules. 20:00:00+01:00, for instance, is the same instant as 19:00:00Z and
    // is refused for its form. The padding is maximumBytes long by itself, which puts the whole
    // text over the limit; its key is unknown, and that alone is no ground for refusal.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "manifest"},
        {"missing required key", replaced("\"fps\": 30,", "")},
        {"missing segment key", replaced("\"completed\": true,", "")},
        {"missing game key", replaced("\"code\": \"48213\",", "")},
        {"fractional seconds", replaced("19:00:00Z", "19:00:00.250Z")},
        {"date with an offset", replaced("19:00:00Z", "20:00:00+01:00")},
        {"date without a zone", replaced("19:00:00Z", "19:00:00")},
        {"wrong type", replaced("\"width\": 1280", "\"width\": \"1280\"")},
        {"fractional integer", replaced("\"fps\": 30", "\"fps\": 29.97")},
        {"duplicate key", replaced("\"fps\": 30,", "\"fps\": 30, \"fps\": 25,")},
        {"bad game id", replaced("3F2A9C41-0B7D", "3F2A9C41-0B7")},
        {"over a mebibyte",
         replaced("\"state\"", "\"padding\": \"" +
                                   std::string(RecordingManifest::maximumBytes, 'x') +
                                   "\", \"state\"")},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_THROW(RecordingManifest::decode(text), JsonError) << name;
    }
}

TEST(RecordingManifestTest, ReadsBackTheLongestRecordingEvenWithAnErrorOnEverySegment) {
    auto manifest = sample();
    manifest.segments.clear();
    for (std::size_t number = 1; number <= RecordingManifest::maximumSegments; ++number) {
        // The long fractions and the 231-character error make each entry bulky, and the fractions
        // must also come back as the very same doubles. Segment 2, for example, starts at
        // 60.0333333333333.
        manifest.segments.push_back({fmt::format("program-{:04d}.mov", number),
                                     60.0 * double(number - 1) + 0.0333333333333333, 59.9666666666,
                                     false,
                                     "Recording finalization failed: " + std::string(200, 'e')});
    }
    const std::string text = manifest.encoded();
    // More than 2 MiB (2,097,152 bytes), so `decode` must allow at least that much. Raising
    // maximumSegments without room for it in maximumBytes makes the next line throw.
    ASSERT_GT(text.size(), 2u << 20);
    EXPECT_EQ(RecordingManifest::decode(text), manifest);
}

TEST(RecordingManifestTest, ReadsOtherVersionsAndIgnoresUnknownKeys) {
    std::string text = sample().encoded();
    // 18 is the length of `"schemaVersion": 1`; the comma after it stays and follows the new
    // "extra" array. Decoding lets version 2 through, and it is the storage inventory that
    // protects such a folder.
    text.replace(text.find("\"schemaVersion\": 1"), 18, "\"schemaVersion\": 2, \"extra\": [1]");
    EXPECT_EQ(RecordingManifest::decode(text).schemaVersion, 2);
}

TEST(RecordingManifestTest, SessionFolderNamesCarryTheDateAndSixUuidCharacters) {
    // The time's colons become hyphens, the 640 ms are dropped, and 3f2a9c41 gives its first six
    // characters in capitals.
    EXPECT_EQ(sessionFolderName(christmas + std::chrono::milliseconds(640), gameId),
              "Quelvo-2026-12-25T19-00-00Z-3F2A9C");
}

}  // namespace
}  // namespace quelvo
