/*
 * Derives lookup and display texts from a Scoreboard, compares two boards, and converts a board to
 * and from JSON. toJson and decode are counterparts and must agree on key names: what one leaves
 * out when absent, the other accepts as missing. Logos travel as base64 text and styles by raw
 * name, while the branding and the diamond use their own converters. Fields are listed by hand
 * throughout, so a new one has to be added to operator==, toJson and decode alike.
 */
#include "graphics/Scoreboard.hpp"

#include <string_view>

#include "base/Text.hpp"
#include "graphics/ScoreboardDefaults.hpp"

namespace quelvo {

namespace {

// An absent value must not touch the object, since merely indexing json[key] would create the key
// with null. A present but empty string is still written.
void putOptional(nlohmann::json& json, const char* key, const std::optional<std::string>& value) {
    if (value) json[key] = *value;
}

void putOptional(nlohmann::json& json, const char* key, const std::optional<LogoFile>& value) {
    if (value) json[key] = base64::encode(value->bytes());
}

// Only a missing field means no logo; a present one has to pass through base64 decoding.
std::optional<LogoFile> optionalLogo(const JsonObjectReader& object, std::string_view key) {
    auto node = object.optionalField(key);
    if (!node) return std::nullopt;
    return LogoFile(node->base64());
}

}  // namespace

// The order decides conflicts: sport "soccer" with the volleyball flag set gives "soccer", and an
// empty sport gives "generic" despite the flag.
std::string Scoreboard::sportPreferenceKey() const {
    if (sport) return ScoreboardDefaults::sportKey(*sport);
    if (volleyball) return ScoreboardDefaults::sportKey("volleyball");
    return ScoreboardDefaults::sportKey(std::nullopt);
}

std::string Scoreboard::stageText() const {
    if (stage && !stage->empty()) return *stage;
    // Without a separator, find returns npos and substr keeps the whole detail. "Q2 · 4:10" gives
    // "Q2", while the default detail is joined by a bullet instead of the middle dot and comes
    // back whole.
    return detail.substr(0, detail.find(Scoreboard::detailSeparator));
}

// Canonical equivalence makes an é stored as one code point equal to an e followed by a combining
// accent. Plain string comparison would report a change where the drawn text is the same.
bool operator==(const Scoreboard& a, const Scoreboard& b) {
    using text::canonicallyEquivalent;
    const auto equivalentOptional = text::canonicallyEquivalentOptional;
    return a.enabled == b.enabled && canonicallyEquivalent(a.home, b.home) &&
           canonicallyEquivalent(a.away, b.away) && a.homeScore == b.homeScore &&
           a.awayScore == b.awayScore && canonicallyEquivalent(a.detail, b.detail) &&
           a.volleyball == b.volleyball && a.homeSets == b.homeSets && a.awaySets == b.awaySets &&
           a.homeLogo == b.homeLogo && a.awayLogo == b.awayLogo &&
           a.awayBranding == b.awayBranding && a.stale == b.stale &&
           equivalentOptional(a.backgroundHex, b.backgroundHex) && a.style == b.style &&
           equivalentOptional(a.sport, b.sport) && equivalentOptional(a.stage, b.stage) &&
           equivalentOptional(a.controllerClock, b.controllerClock) &&
           equivalentOptional(a.homePrimaryHex, b.homePrimaryHex) &&
           equivalentOptional(a.awayPrimaryHex, b.awayPrimaryHex) &&
           a.diamondSituation == b.diamondSituation;
}

nlohmann::json toJson(const Scoreboard& board) {
    // nlohmann::json turns a list of pairs that each begin with a string into an object, not an
    // array.
    nlohmann::json json = {
        {"enabled", board.enabled},
        {"home", board.home},
        {"away", board.away},
        {"homeScore", board.homeScore},
        {"awayScore", board.awayScore},
        {"detail", board.detail},
        {"volleyball", board.volleyball},
        {"homeSets", board.homeSets},
        {"awaySets", board.awaySets},
        {"stale", board.stale},
    };
    putOptional(json, "homeLogo", board.homeLogo);
    putOptional(json, "awayLogo", board.awayLogo);
    if (board.awayBranding) json["awayBranding"] = toJson(*board.awayBranding);
    putOptional(json, "backgroundHex", board.backgroundHex);
    if (board.style) json["style"] = std::string(rawValue(*board.style));
    putOptional(json, "sport", board.sport);
    putOptional(json, "stage", board.stage);
    putOptional(json, "controllerClock", board.controllerClock);
    putOptional(json, "homePrimaryHex", board.homePrimaryHex);
    putOptional(json, "awayPrimaryHex", board.awayPrimaryHex);
    if (board.diamondSituation) json["diamondSituation"] = toJson(*board.diamondSituation);
    return json;
}

Scoreboard JsonDecode<Scoreboard>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    // The defaults of the struct, such as "HOME", do not stand in for missing required keys; they
    // are overwritten by the reads below.
    Scoreboard board;
    board.enabled = object.required<bool>("enabled");
    board.home = object.required<std::string>("home");
    board.away = object.required<std::string>("away");
    board.homeScore = object.required<std::int64_t>("homeScore");
    board.awayScore = object.required<std::int64_t>("awayScore");
    board.detail = object.required<std::string>("detail");
    board.volleyball = object.required<bool>("volleyball");
    board.homeSets = object.required<std::int64_t>("homeSets");
    board.awaySets = object.required<std::int64_t>("awaySets");
    board.homeLogo = optionalLogo(object, "homeLogo");
    board.awayLogo = optionalLogo(object, "awayLogo");
    board.awayBranding = object.optional<OpponentBranding>("awayBranding");
    board.stale = object.required<bool>("stale");
    board.backgroundHex = object.optional<std::string>("backgroundHex");
    if (auto style = object.optionalField("style")) {
        board.style = scoreboardStyle(style->as<std::string>());
        // Without this check an unknown style name would be kept as an absent style, and
        // resolvedStyle would quietly turn it into classic.
        if (!board.style) style->fail("is not a scoreboard style");
    }
    board.sport = object.optional<std::string>("sport");
    board.stage = object.optional<std::string>("stage");
    board.controllerClock = object.optional<std::string>("controllerClock");
    board.homePrimaryHex = object.optional<std::string>("homePrimaryHex");
    board.awayPrimaryHex = object.optional<std::string>("awayPrimaryHex");
    board.diamondSituation = object.optional<DiamondSituation>("diamondSituation");
    return board;
}

}  // namespace quelvo
