#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/Uuid.hpp"
#include "games/GameBranding.hpp"
#include "games/GameService.hpp"
#include "games/GameSession.hpp"
#include "games/LiveGame.hpp"
#include "games/SchoolBroadcastBranding.hpp"
#include "games/SchoolRecordReader.hpp"
#include "model/LogoFetcher.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Where the model reads the game service: each call is a task that resumes on the model's
// executor with the reply or the service's error.
struct GameLoaders {
    std::function<Task<GameSession>(std::string code)> resolve;
    std::function<Task<LiveGame>(Uuid gameID)> score;
    std::function<Task<GameBranding>(Uuid gameID)> branding;
    std::function<Task<std::optional<SchoolBroadcastBranding>>(Uuid schoolID)> schoolBranding;
    std::function<Task<SchoolColors>(Uuid schoolID)> schoolColors;
    // The first logo that the candidate addresses give, tried in order.
    std::function<Task<std::optional<LogoFile>>(std::vector<std::string> candidates)> logo;
    // The server-assigned broadcast of an organization's game; unset where this laptop has no
    // organization access.
    std::function<Task<GameSession>(QuelvoOrganizationScope scope, Uuid gameID)> assignment;
    // The game of the organization service's scoring snapshot, under this laptop's credential
    // for the scope, which must be the same before and after the read; unset where this laptop
    // has no organization access.
    std::function<Task<LiveGame>(QuelvoOrganizationScope scope, Uuid gameID)> approvedScore;
    // The school's colour and logo for the scorekeeper page.
    std::function<Task<ScorekeeperBranding>(Uuid schoolID)> scorekeeperBranding;

    // The broadcast of a typed code, or with a scope the organization game's assignment.
    static Task<GameSession> resolveBroadcast(GameLoaders loaders, std::string code,
                                              std::optional<QuelvoOrganizationScope> scope,
                                              Uuid gameID);

    // The game service's client and the logo fetcher behind every loader, reporting on `main`.
    static GameLoaders over(const GameService& service, std::shared_ptr<const LogoFetcher> logos,
                            Executor& main);
};

}  // namespace quelvo
