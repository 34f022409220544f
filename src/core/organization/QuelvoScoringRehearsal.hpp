#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Uuid.hpp"
#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {

// A scoring rehearsal of a pilot build: a known practice game scored through an organization's
// approval, with the scorekeeper page from a preview host of its own. Nothing here fails: a
// configuration that does not fit gives no rehearsal.
struct QuelvoScoringRehearsal {
    // The game rehearsed, the organization it is approved for and the scorekeeper page's host.
    Uuid gameID;
    QuelvoOrganizationScope scope;
    std::string pageHost;

    // Hosts of the scorekeeper previews: this prefix, one or more of [a-z0-9], this domain.
    static constexpr std::string_view previewHostPrefix = "quelvo-score-";
    static constexpr std::string_view previewHostDomain = ".preview.zorvanta.invalid";
    // The release channel of the local pilot build, the only one with a configured rehearsal.
    static constexpr std::string_view localPilotChannel = "local-pilot";
    static constexpr std::string_view privatePilotChannel = "private-next-pilot";

    // The built-in practice games, written as the configuration must write them.
    static constexpr std::string_view volleyballGameID = "847177ad-8899-48d1-853f-871c5a8e0dd6";
    static constexpr std::string_view waterPoloGameID = "63d24674-1183-458f-b40c-f5a56f8daba7";
    static constexpr std::string_view baseballGameID = "6069f56a-6bdf-43ec-b10e-f9cc278f18ed";
    // The school whose organization scope the configured rehearsal uses.
    static constexpr Uuid rehearsalSchoolID = organization::fixtureSchoolID;
    static constexpr Uuid testSchoolID = scoring::privateTestSchoolID;

    // The rehearsal of the local pilot build: "QuelvoScoringRehearsal" of exactly "gameID" (one
    // of the practice games) and "pageHost" (a preview host), for the rehearsal school's scope.
    static std::optional<QuelvoScoringRehearsal> read(const InfoDictionary& info);
    // "QuelvoPrivateScoringPreviewHost", only in the private pilot channel with embedded
    // scoring on and a host of the preview pattern; nothing otherwise.
    static std::optional<std::string> privatePreviewHost(const InfoDictionary& info);
    // The rehearsal of a catalogue game of the private test school that is one of the fixture
    // events with its own sport, scored on the private preview host.
    static std::optional<QuelvoScoringRehearsal> privateFixture(
        const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game,
        const InfoDictionary& info);
    // The sport key a fixture event of the private test school is scored as.
    static std::optional<std::string_view> privateSportOf(const Uuid& liveGameID);

    // Whether the scope is the private test school's, whatever its kind.
    bool isPrivateFixture() const;
    // The fixture event's sport key, else the practice game's label ("water-polo" with a
    // hyphen, "baseball"), else "volleyball".
    std::string sportLabel() const;
};

}  // namespace quelvo
