/*
 * Builds rehearsals from two separate sources that share the same gate, embeddedScoringIn, with
 * different channels. Configured rehearsals come from read, which takes the game, the school's
 * scope and the host out of the configuration. Fixture rehearsals come from privateFixture, which
 * takes the game and scope from its caller and only the host from the configuration. As a
 * configuration names one channel, at most one of the two can answer for it.
 */
#include "organization/QuelvoScoringRehearsal.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace quelvo {

namespace {

// The fixture events of the private test school and the sport key each is scored as.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> privateSports{{
    {"261dee14-fa78-526c-8501-a6d353743af3", "water_polo"},
    {"5ffa7edf-2de2-52aa-920f-664d8cdc774b", "volleyball"},
    {"6283e650-b3eb-59cd-9bf6-48acc7c747c0", "baseball"},
    {"6193238e-0f31-5a79-9caa-70208ed98922", "softball"},
}};

bool isPreviewHost(std::string_view host) {
    const std::string_view prefix = QuelvoScoringRehearsal::previewHostPrefix;
    const std::string_view domain = QuelvoScoringRehearsal::previewHostDomain;
    // The strict length test keeps the prefix and the domain from overlapping and leaves at least
    // one character for the name between them.
    if (host.size() <= prefix.size() + domain.size() || !host.starts_with(prefix) ||
        !host.ends_with(domain)) {
        return false;
    }
    // The prefix has 13 characters and the domain 25, so a host of 40 leaves a name of 2. Dots,
    // hyphens and capitals in the name are refused, which rules out further subdomains.
    const std::string_view name =
        host.substr(prefix.size(), host.size() - prefix.size() - domain.size());
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool embeddedScoringIn(const InfoDictionary& info, std::string_view channel) {
    // Embedded scoring has to be switched on explicitly; the right channel alone is not enough.
    return info.string("QuelvoReleaseChannel") == channel &&
           info.boolean("QuelvoEmbeddedScoringEnabled") == true;
}

bool isSchoolScopeOf(const QuelvoOrganizationScope& scope, const Uuid& school) {
    return scope.binding.kind == QuelvoOrganizationBinding::Kind::schools &&
           scope.binding.resourceId == school;
}

std::optional<QuelvoOrganizationScope> rehearsalSchoolScope(const InfoDictionary& info) {
    for (const QuelvoOrganizationScope& scope : QuelvoOrganizationScope::readOrNone(info)) {
        // The kind is compared as well as the ID, so another kind of organization with the same ID
        // does not match. The first match wins.
        if (isSchoolScopeOf(scope, QuelvoScoringRehearsal::rehearsalSchoolID)) return scope;
    }
    return std::nullopt;
}

// Compares the text as written, so the same ID in capitals is not a practice game.
bool isPracticeGame(std::string_view text) {
    return text == QuelvoScoringRehearsal::volleyballGameID ||
           text == QuelvoScoringRehearsal::waterPoloGameID ||
           text == QuelvoScoringRehearsal::baseballGameID;
}

}  // namespace

std::optional<QuelvoScoringRehearsal> QuelvoScoringRehearsal::read(const InfoDictionary& info) {
    if (!embeddedScoringIn(info, localPilotChannel)) return std::nullopt;
    std::optional<QuelvoOrganizationScope> scope = rehearsalSchoolScope(info);
    if (!scope) return std::nullopt;
    const std::optional<StringDictionary> entry = info.stringDictionary("QuelvoScoringRehearsal");
    // The exact size refuses an entry with extra keys, and the two contains tests make the at
    // calls below certain to find their keys.
    if (!entry || entry->size() != 2 || !entry->contains("gameID") ||
        !entry->contains("pageHost")) {
        return std::nullopt;
    }
    const std::string& gameText = entry->at("gameID");
    const std::optional<Uuid> game = Uuid::parse(gameText);
    const std::string& host = entry->at("pageHost");
    if (!isPracticeGame(gameText) || !game || !isPreviewHost(host)) return std::nullopt;
    // The scope is moved only here, after the last check that could still give none.
    return QuelvoScoringRehearsal{*game, std::move(*scope), host};
}

std::optional<std::string> QuelvoScoringRehearsal::privatePreviewHost(const InfoDictionary& info) {
    const std::optional<std::string> host = info.string("QuelvoPrivateScoringPreviewHost");
    // The host is checked against the pattern here, so callers can use a returned host without
    // checking it again.
    if (!embeddedScoringIn(info, privatePilotChannel) || !host || !isPreviewHost(*host)) {
        return std::nullopt;
    }
    return host;
}

std::optional<QuelvoScoringRehearsal> QuelvoScoringRehearsal::privateFixture(
    const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game,
    const InfoDictionary& info) {
    std::optional<std::string> host = privatePreviewHost(info);
    // The scope must be both configured in this build and the test school's own; a scope that
    // merely names the school is not enough.
    if (!host || !scope.isConfiguredIn(info) || !isSchoolScopeOf(scope, testSchoolID) ||
        !game.liveGameId) {
        return std::nullopt;
    }
    const std::optional<std::string_view> sport = privateSportOf(*game.liveGameId);
    // The catalogue's sport must equal the table's key exactly, so a volleyball event listed as
    // "baseball" gives no rehearsal.
    if (!sport || *sport != game.sport) return std::nullopt;
    return QuelvoScoringRehearsal{*game.liveGameId, scope, std::move(*host)};
}

std::optional<std::string_view> QuelvoScoringRehearsal::privateSportOf(const Uuid& liveGameID) {
    // The table is written in lower case, so the ID is put in that form before the text
    // comparison.
    const std::string id = liveGameID.lowerText();
    const auto found = std::find_if(privateSports.begin(), privateSports.end(),
                                    [&](const auto& entry) { return entry.first == id; });
    if (found == privateSports.end()) return std::nullopt;
    return found->second;
}

bool QuelvoScoringRehearsal::isPrivateFixture() const {
    return scope.binding.resourceId == testSchoolID;
}

std::string QuelvoScoringRehearsal::sportLabel() const {
    // Fixture events come first and keep their key's spelling, so water polo reads "water_polo"
    // here but "water-polo" for the practice game.
    if (const auto sport = privateSportOf(gameID)) return std::string(*sport);
    const std::string id = gameID.lowerText();
    if (id == baseballGameID) return "baseball";
    if (id == waterPoloGameID) return "water-polo";
    return "volleyball";
}

}  // namespace quelvo
