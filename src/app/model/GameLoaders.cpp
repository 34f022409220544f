/*
 * Adapts the callback-style calls of the game service and the school records to awaitable tasks
 * and bundles them as the GameLoaders functions. over puts one shared Clients behind the service
 * loaders; their lambdas copy the pointer into a coroutine, which starts the call with the main
 * executor and waits for its completion. resolveBroadcast picks between the typed code and an
 * organization's assignment.
 */
#include "model/GameLoaders.hpp"

#include <memory>
#include <utility>

#include "base/LinuxPlaces.hpp"
#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

// The shared client stays alive in the frame for as long as the request runs.
struct Clients {
    GameService service;
    SchoolRecordReader schools;
    Executor& main;
};

Task<GameSession> resolveCode(std::shared_ptr<const Clients> clients, std::string code) {
    // The lambda borrows the coroutine's parameters, which works because both it and they stay in
    // the frame until the await ends; the service helpers below rest on the same.
    auto start = [&](Completion<GameSession> done) {
        clients->service.resolve(code, clients->main, std::move(done));
    };
    co_return co_await completionOf<GameSession>(start);
}

Task<LiveGame> readScore(std::shared_ptr<const Clients> clients, Uuid gameID) {
    auto start = [&](Completion<LiveGame> done) {
        clients->service.score(gameID, clients->main, std::move(done));
    };
    co_return co_await completionOf<LiveGame>(start);
}

Task<GameBranding> readBranding(std::shared_ptr<const Clients> clients, Uuid gameID) {
    auto start = [&](Completion<GameBranding> done) {
        clients->service.branding(gameID, clients->main, std::move(done));
    };
    co_return co_await completionOf<GameBranding>(start);
}

Task<std::optional<SchoolBroadcastBranding>> readSchoolBranding(
    std::shared_ptr<const Clients> clients, Uuid schoolID) {
    auto start = [&](Completion<std::optional<SchoolBroadcastBranding>> done) {
        clients->schools.schoolBroadcastBranding(schoolID, clients->main, std::move(done));
    };
    co_return co_await completionOf<std::optional<SchoolBroadcastBranding>>(start);
}

Task<SchoolColors> readSchoolColors(std::shared_ptr<const Clients> clients, Uuid schoolID) {
    auto start = [&](Completion<SchoolColors> done) {
        clients->schools.schoolColors(schoolID, clients->main, std::move(done));
    };
    co_return co_await completionOf<SchoolColors>(start);
}

Task<ScorekeeperBranding> readScorekeeperBranding(std::shared_ptr<const Clients> clients,
                                                  Uuid schoolID) {
    auto start = [&](Completion<ScorekeeperBranding> done) {
        clients->schools.scorekeeperBranding(schoolID, clients->main, std::move(done));
    };
    co_return co_await completionOf<ScorekeeperBranding>(start);
}

// Holds the fetcher by shared pointer, so it can outlive the GameLoaders that started the fetch.
Task<std::optional<LogoFile>> fetchLogos(std::shared_ptr<const LogoFetcher> logos,
                                         std::vector<std::string> candidates) {
    co_return co_await logos->fetchFirst(std::move(candidates));
}

}  // namespace

Task<GameSession> GameLoaders::resolveBroadcast(GameLoaders loaders, std::string code,
                                                std::optional<QuelvoOrganizationScope> scope,
                                                Uuid gameID) {
    // The typed code plays no part once there is a scope, and without one gameID goes unused.
    if (!scope) co_return co_await loaders.resolve(std::move(code));
    if (!loaders.assignment) {
        // Thrown as a QuelvoError so that GameLoading::failed shows these words instead of its
        // general notice.
        throw QuelvoError("Approve broadcast access for " + linuxPlaces::thisComputer +
                          " in Velkaro first.");
    }
    co_return co_await loaders.assignment(std::move(*scope), gameID);
}

GameLoaders GameLoaders::over(const GameService& service, std::shared_ptr<const LogoFetcher> logos,
                              Executor& main) {
    auto clients =
        std::make_shared<const Clients>(Clients{service, SchoolRecordReader(service), main});
    // The entries are matched by position to the members of GameLoaders. The two nullptr entries
    // are assignment and approvedScore, so a scoped resolveBroadcast throws until assignment is
    // filled in.
    return GameLoaders{
        [clients](std::string code) { return resolveCode(clients, std::move(code)); },
        [clients](Uuid gameID) { return readScore(clients, gameID); },
        [clients](Uuid gameID) { return readBranding(clients, gameID); },
        [clients](Uuid schoolID) { return readSchoolBranding(clients, schoolID); },
        [clients](Uuid schoolID) { return readSchoolColors(clients, schoolID); },
        [logos](std::vector<std::string> candidates) {
            return fetchLogos(logos, std::move(candidates));
        },
        nullptr,
        nullptr,
        [clients](Uuid schoolID) { return readScorekeeperBranding(clients, schoolID); },
    };
}

}  // namespace quelvo
