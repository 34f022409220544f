#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "games/GameSession.hpp"
#include "games/LiveGame.hpp"
#include "games/NFHSProduction.hpp"
#include "games/SportsGame.hpp"
#include "games/StreamingEndpoints.hpp"
#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// Which organizations and games may open a broadcast that the organization service assigns,
// and the assignment it answers with. The rules never fail: a missing or malformed
// configuration answers false or an empty table.
struct QuelvoPrivateBroadcast {
    static constexpr Uuid fixtureSchoolID = organization::fixtureSchoolID;
    static constexpr Uuid schoolID = organization::privateBroadcastSchoolID;
    static constexpr Uuid gameID = organization::privateBroadcastGameID;
    static constexpr std::size_t largestNFHSGameTable = 16;

    static bool enabled(const QuelvoOrganizationScope& scope, const InfoDictionary& info);
    // "QuelvoNFHSGameSchools": live game to the school that may publish it to the NFHS network.
    static std::map<Uuid, Uuid> nfhsGames(const InfoDictionary& info);
    // Every true answer comes with the game's `liveGameId`.
    static bool accepts(const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game,
                        const InfoDictionary& info);
    // Checked on the raw text, case-sensitively: "rtmps", one of the video service's RTMPS
    // ingest hosts, port 443 or none, path exactly "/live2", query none or "backup=1".
    static bool acceptsYouTubeIngest(
        const std::optional<std::string>& text,
        const StreamingEndpoints& endpoints = StreamingEndpoints::standard());

    // The service's reply for one game: with a production it publishes to the NFHS network,
    // without one to the video service.
    struct Assignment {
        LiveGame game;
        SportsGame sports;
        std::optional<NFHSProduction> production;

        // Throws RelayPairingFailure (invalidResponse) for an assignment of another game or
        // school or one that is not ready, and the games' QuelvoError texts unchanged.
        GameSession session(
            const Uuid& expectedGame, const Uuid& expectedSchool, bool allowNFHS,
            const StreamingEndpoints& endpoints = StreamingEndpoints::standard()) const;

      private:
        GameSession youtubeSession(const Uuid& expectedGame, const Uuid& expectedSchool,
                                   const StreamingEndpoints& endpoints) const;
        GameSession nfhsSession(const Uuid& expectedGame, const Uuid& expectedSchool,
                                bool allowNFHS, const StreamingEndpoints& endpoints) const;
        void checkBelongs(const Uuid& expectedGame, const Uuid& expectedSchool) const;
    };

    // The school rule of a broadcast without NFHS permission.
    static bool allowsYouTubeAssignment(const Uuid& school, const Uuid& game);
};

template <>
struct JsonDecode<QuelvoPrivateBroadcast::Assignment> {
    static QuelvoPrivateBroadcast::Assignment decode(const JsonNode& node);
};

}  // namespace quelvo
