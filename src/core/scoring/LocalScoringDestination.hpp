#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/Secret.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/StreamingEndpoints.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// Where a reopened local game is sent: what a saved game record does not hold. Together they
// make the locally set-up broadcast that the model loads.
struct LocalScoringDestination {
    static constexpr const char* detailsMissing = "Saved game details are missing.";
    static constexpr const char* untitled = "Local game";

    bool localOnly = true;
    std::string server = StreamingEndpoints::standard().youtubeDefaultServer();
    Secret streamKey;
    std::string watchLink;

    // The broadcast of a saved game record (a store document's "game"), checked by the same
    // text rules as a new broadcast. Throws QuelvoError, or the publish destination's error.
    AdHocBroadcast broadcast(
        const nlohmann::json& game, const WallClock& clock,
        const StreamingEndpoints& endpoints = StreamingEndpoints::standard()) const;
};

}  // namespace quelvo
