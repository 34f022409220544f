#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/ByteEncoding.hpp"
#include "base/JsonReader.hpp"
#include "games/DiamondSituation.hpp"
#include "games/OpponentBranding.hpp"
#include "graphics/ScoreboardStyle.hpp"
#include "media/LogoFile.hpp"

namespace quelvo {

// What the score overlay shows. A plain value: no relation between fields is enforced (sets
// without the volleyball flag, a diamond for any sport, negative scores); the drawing decides.
struct Scoreboard {
    // Between the parts of `detail`.
    static constexpr std::string_view detailSeparator = " \u00B7 ";

    bool enabled = true;
    std::string home = "HOME";
    std::string away = "AWAY";
    std::int64_t homeScore = 0;
    std::int64_t awayScore = 0;
    // Parts joined by " · "; the first part stands in for a missing stage.
    std::string detail = "OFFICE TEST \u2022 LOCAL ONLY";
    // Also stands for the sport "volleyball" when `sport` is absent.
    bool volleyball = false;
    std::int64_t homeSets = 0;
    std::int64_t awaySets = 0;
    // Encoded image files.
    std::optional<LogoFile> homeLogo;
    std::optional<LogoFile> awayLogo;
    std::optional<OpponentBranding> awayBranding;
    bool stale = false;
    std::optional<std::string> backgroundHex;
    std::optional<ScoreboardStyle> style;
    // As received; read only through its canonical key.
    std::optional<std::string> sport;
    std::optional<std::string> stage;
    std::optional<std::string> controllerClock;
    // Stored unchecked; validated when drawn.
    std::optional<std::string> homePrimaryHex;
    std::optional<std::string> awayPrimaryHex;
    std::optional<DiamondSituation> diamondSituation;

    ScoreboardStyle resolvedStyle() const { return style.value_or(ScoreboardStyle::classic); }
    // The canonical sport key under which per-sport choices are kept: a present sport (even an
    // empty one) wins over the volleyball flag.
    std::string sportPreferenceKey() const;
    // The stage, or when it is absent or empty the first " · " part of the detail.
    std::string stageText() const;

    // Texts compare by canonical equivalence, logos byte for byte.
    friend bool operator==(const Scoreboard& a, const Scoreboard& b);
};

// The ten required keys always, each optional key only when present.
nlohmann::json toJson(const Scoreboard& scoreboard);

// Refuses the whole board on a missing required key, a wrong type, a style other than the four
// exact names, or a branding or diamond that fails its own rules. Texts are kept as they are.
template <>
struct JsonDecode<Scoreboard> {
    static Scoreboard decode(const JsonNode& node);
};

}  // namespace quelvo
