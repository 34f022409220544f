/*
 * Writes a recording's manifest as JSON and reads it back. Encoding builds the objects by hand,
 * while decoding relies on the JsonDecode specializations to turn nested objects and lists into
 * structs. Field names are spelled out separately on each side, so a renamed or added field has to
 * be changed in both. The name of a session's folder is also made here, from its start time and
 * id.
 */
#include "outputs/RecordingManifest.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"

namespace quelvo {

namespace {

using Json = nlohmann::json;

Json gameJson(const RecordingManifest::GameIdentity& game) {
    return Json{{"code", game.code},
                {"id", game.id.upperText()},
                {"title", game.title},
                {"watchURL", game.watchURL}};
}

Json segmentJson(const RecordingManifest::Segment& segment) {
    Json out{{"completed", segment.completed},
             {"durationSeconds", segment.durationSeconds},
             {"file", segment.file},
             {"startSeconds", segment.startSeconds}};
    // A segment without an error has no such key at all, which the decoder reads back as an empty
    // optional.
    if (segment.error) out["error"] = *segment.error;
    return out;
}

// Only the form we write: whole seconds in UTC with "Z".
SystemTime wholeSecondDate(const JsonNode& node) {
    const auto text = node.as<std::string>();
    const auto date = parseInternetDate(text);
    // Parsing alone could let other spellings of the same moment through. Writing the date back
    // and comparing accepts only the exact text that encoded produces.
    if (!date || formatInternetDate(*date) != text) node.fail("is not a UTC date in whole seconds");
    return *date;
}

}  // namespace

template <>
struct JsonDecode<RecordingManifest::GameIdentity> {
    static RecordingManifest::GameIdentity decode(const JsonNode& node) {
        const auto object = node.object();
        // Values bind by position, not by name: code, title and watchURL are all read as strings,
        // so swapping two would still compile and mix up the fields.
        return {object.required<Uuid>("id"), object.required<std::string>("code"),
                object.required<std::string>("title"), object.required<std::string>("watchURL")};
    }
};

template <>
struct JsonDecode<RecordingManifest::Segment> {
    static RecordingManifest::Segment decode(const JsonNode& node) {
        const auto object = node.object();
        // The start comes before the duration; both are doubles, so the compiler would not notice
        // them exchanged.
        return {object.required<std::string>("file"), object.required<double>("startSeconds"),
                object.required<double>("durationSeconds"), object.required<bool>("completed"),
                object.optional<std::string>("error")};
    }
};

std::string RecordingManifest::GameIdentity::encoded() const {
    // The same object the manifest nests under "game", so both forms keep the same fields.
    return writeJson(gameJson(*this));
}

RecordingManifest RecordingManifest::begun(SystemTime createdAt, std::optional<GameIdentity> game) {
    RecordingManifest manifest;
    manifest.createdAt = createdAt;
    manifest.mode = game ? "local-game" : "local-test";
    manifest.game = std::move(game);
    return manifest;
}

std::string RecordingManifest::encoded() const {
    // Starting from an explicit array writes a recording without segments as an empty list; a
    // default Json would be null.
    Json segmentList = Json::array();
    for (const auto& segment : segments) segmentList.push_back(segmentJson(segment));
    Json out{{"channels", channels},
             {"createdAt", formatInternetDate(createdAt)},
             {"droppedAudioBuffers", droppedAudioBuffers},
             {"droppedVideoFrames", droppedVideoFrames},
             {"fps", fps},
             {"height", height},
             {"mode", mode},
             {"sampleRate", sampleRate},
             {"schemaVersion", schemaVersion},
             {"segments", std::move(segmentList)},
             {"state", state},
             {"width", width}};
    if (game) out["game"] = gameJson(*game);
    return writeJson(out, {.pretty = true});
}

RecordingManifest RecordingManifest::decode(std::string_view bytes) {
    const auto object = parseJsonObject(bytes, maximumBytes);
    // Filled field by field in a local: a required field that fails to read throws, and the caller
    // gets no half-filled manifest. Only the game may be absent, as in a "local-test" recording.
    RecordingManifest manifest;
    manifest.schemaVersion = object.required<std::int64_t>("schemaVersion");
    manifest.createdAt = wholeSecondDate(object.field("createdAt"));
    manifest.mode = object.required<std::string>("mode");
    manifest.game = object.optional<GameIdentity>("game");
    manifest.width = object.required<std::int64_t>("width");
    manifest.height = object.required<std::int64_t>("height");
    manifest.fps = object.required<std::int64_t>("fps");
    manifest.sampleRate = object.required<std::int64_t>("sampleRate");
    manifest.channels = object.required<std::int64_t>("channels");
    manifest.state = object.required<std::string>("state");
    manifest.segments = object.required<std::vector<Segment>>("segments");
    manifest.droppedVideoFrames = object.required<std::int64_t>("droppedVideoFrames");
    manifest.droppedAudioBuffers = object.required<std::int64_t>("droppedAudioBuffers");
    return manifest;
}

std::string sessionFolderName(SystemTime createdAt, const Uuid& uuid) {
    std::string date = formatInternetDate(createdAt);
    // Colons are not allowed in Windows file names, so a time of 12:30:05 becomes 12-30-05. The
    // six characters from the id tell apart sessions begun within the same second.
    std::replace(date.begin(), date.end(), ':', '-');
    return std::string(sessionFolderPrefix) + date + "-" + uuid.upperText().substr(0, 6);
}

}  // namespace quelvo
