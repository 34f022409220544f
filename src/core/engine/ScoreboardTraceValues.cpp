#include "engine/ScoreboardTraceValues.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>

#include "base/StrictJson.hpp"

namespace quelvo {

ScoreboardTraceValues ScoreboardTraceValues::make(std::int64_t home, std::int64_t away,
                                                  std::int64_t homeSets, std::int64_t awaySets,
                                                  const std::optional<std::string>& stage) {
    return ScoreboardTraceValues{home, away, homeSets, awaySets, digest(stage.value_or(""))};
}

std::string ScoreboardTraceValues::digest(std::string_view stage) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
    unsigned int length = 0;
    if (EVP_Digest(stage.data(), stage.size(), hash.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is unavailable");
    }
    std::string text;
    for (std::size_t i = 0; i < 8; ++i) text += fmt::format("{:02x}", hash[i]);
    return text;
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

void from_json(const nlohmann::json& json, ScoreboardTraceValues& values) {
    using StrictJson::required;
    values.home = required<std::int64_t>(json, "home");
    values.away = required<std::int64_t>(json, "away");
    values.homeSets = required<std::int64_t>(json, "homeSets");
    values.awaySets = required<std::int64_t>(json, "awaySets");
    values.stageDigest = required<std::string>(json, "stageDigest");
}

}  // namespace quelvo
