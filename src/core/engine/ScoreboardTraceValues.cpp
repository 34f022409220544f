/*
 * Reduces a scoreboard to four numbers and a short digest of its stage text, which can be
 * compared, summarized and stored as JSON. The stage text itself isn't kept, so it can't be read
 * back from a trace.
 */
#include "engine/ScoreboardTraceValues.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"
#include "base/Sha256.hpp"

namespace quelvo {

ScoreboardTraceValues ScoreboardTraceValues::make(std::int64_t home, std::int64_t away,
                                                  std::int64_t homeSets, std::int64_t awaySets,
                                                  const std::optional<std::string>& stage) {
    // The values fill the members in declaration order; as four share a type, reordering them in
    // the struct would swap scores without a compile error.
    return ScoreboardTraceValues{home, away, homeSets, awaySets, digest(stage.value_or(""))};
}

std::string ScoreboardTraceValues::digest(std::string_view stage) {
    // Two hexadecimal digits stand for one byte, so 16 characters are 8 bytes of the hash.
    return sha256Hex(stage).substr(0, 16);
}

std::string ScoreboardTraceValues::summary() const {
    return std::to_string(home) + "\u2013" + std::to_string(away);
}

void to_json(nlohmann::json& json, const ScoreboardTraceValues& values) {
    json = nlohmann::json{{"home", values.home},
                          {"away", values.away},
                          {"homeSets", values.homeSets},
                          {"awaySets", values.awaySets},
                          {"stageDigest", values.stageDigest}};
}

ScoreboardTraceValues JsonDecode<ScoreboardTraceValues>::decode(const JsonNode& node) {
    const JsonObjectReader json = node.object();
    ScoreboardTraceValues values;
    values.home = json.required<std::int64_t>("home");
    values.away = json.required<std::int64_t>("away");
    values.homeSets = json.required<std::int64_t>("homeSets");
    values.awaySets = json.required<std::int64_t>("awaySets");
    // Taken as stored, without a check of its length or digits.
    values.stageDigest = json.required<std::string>("stageDigest");
    return values;
}

}  // namespace quelvo
