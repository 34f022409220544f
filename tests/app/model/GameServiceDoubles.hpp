#pragma once

#include <optional>

#include "HeldCalls.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/GameRows.hpp"
#include "model/GameLoaders.hpp"

namespace quelvo::model_test {

// A game service whose every reply the test holds and gives.
struct HeldGameService {
    GameLoaders loaders();

    HeldCalls<GameSession> resolves;
    HeldCalls<LiveGame> scores;
    HeldCalls<GameBranding> brandings;
    HeldCalls<std::optional<SchoolBroadcastBranding>> schoolBrandings;
    HeldCalls<SchoolColors> schoolColors;
    // Each call's argument is its candidate addresses joined by spaces.
    HeldCalls<std::optional<LogoFile>> logos;
    // Each call's argument is the scope's organization and the game, joined by a space.
    HeldCalls<GameSession> assignments;
    HeldCalls<LiveGame> approvedScores;
    HeldCalls<ScorekeeperBranding> scorekeeperBrandings;
};

inline constexpr const char* gameID = "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";

// The resolved session of a game row, with its one school event.
GameSession sessionOf(const nlohmann::json& game = testing::liveGameRow());
// The same session published to an NFHS ingest.
GameSession sentToNFHS(GameSession session = sessionOf());
// The directory's match of the opponent "Central Bulldogs" ("CENTRAL", revision 7) for `game`.
GameBranding matchedBranding(const char* game = gameID);

// A volleyball scrimmage of North and South, without a destination.
AdHocBroadcast::Setup scrimmage();
// The scrimmage published to a YouTube ingest.
AdHocBroadcast youtubeAdHoc();

}  // namespace quelvo::model_test
