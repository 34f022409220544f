/*
 * Turns an organization's games, scope and granted capabilities into the texts, lists and action
 * flags of its access view, keeping no state of its own. The schedule goes through filteredGames
 * and then shownGames, while showAllTitle needs the count from between the two. The texts for an
 * empty list and for the toggle repeat the conditions of those list functions, so they have to
 * change together.
 */
#include "model/OrganizationAccessContent.hpp"

#include <algorithm>

#include "base/LinuxPlaces.hpp"
#include "model/NewBroadcastFlow.hpp"
#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoPrivateBroadcast.hpp"

namespace quelvo::OrganizationAccessContent {

namespace {

using Kind = QuelvoOrganizationBinding::Kind;
constexpr const char* separator = " \u00B7 ";

// Searches the model's capabilities as they are at the time of the call; an empty list grants
// nothing.
bool grants(const QuelvoOrganizationModel& model, QuelvoOrganizationCapability capability) {
    const auto& granted = model.capabilities().get();
    return std::find(granted.begin(), granted.end(), capability) != granted.end();
}

}  // namespace

std::vector<QuelvoOrganizationGame> filteredGames(const std::vector<QuelvoOrganizationGame>& games,
                                                  Kind kind, bool scheduledOnly) {
    // The scheduled-only choice counts for schools alone. For a team it is ignored and every game
    // is returned, even if the flag is still set.
    if (kind != Kind::schools || !scheduledOnly) return games;
    std::vector<QuelvoOrganizationGame> scheduled;
    std::copy_if(games.begin(), games.end(), std::back_inserter(scheduled),
                 [](const QuelvoOrganizationGame& game) { return game.hasScheduledBroadcast(); });
    return scheduled;
}

std::vector<QuelvoOrganizationGame> shownGames(const std::vector<QuelvoOrganizationGame>& filtered,
                                               bool showAll) {
    // Three games come back whole and four are cut to three. The size test also keeps the iterator
    // arithmetic below within the list.
    if (showAll || filtered.size() <= gamesShownFirst) return filtered;
    return {filtered.begin(), filtered.begin() + gamesShownFirst};
}

std::optional<std::string> showAllTitle(std::size_t filteredCount, bool showAll) {
    // Takes the count before shortening: five filtered games give "Show all 5 games". Given the
    // length of the shortened list, 3, it would return no title and the toggle would vanish.
    if (filteredCount <= gamesShownFirst) return std::nullopt;
    if (showAll) return "Show fewer games";
    return "Show all " + std::to_string(filteredCount) + " games";
}

std::string emptyScheduleText(Kind kind, bool scheduledOnly) {
    // The same condition as in filteredGames, so the hint to choose all school games appears only
    // where that filter can have hidden some.
    if (kind == Kind::schools && scheduledOnly) {
        return "No broadcasts scheduled in the next two weeks. Choose All school games to set up "
               "coverage.";
    }
    return "No games scheduled in the next two weeks.";
}

std::string introText(bool includesYouTubeEnding) {
    return includesYouTubeEnding
               ? "Approve " + linuxPlaces::thisComputer +
                     " once for schedules, team branding, scorekeeping, broadcast setup and ending "
                     "YouTube streams."
               : "Approve " + linuxPlaces::thisComputer +
                     " once for schedules, team branding and permitted scorekeeping.";
}

std::string waitingHint(Kind kind) {
    return kind == Kind::schools ? "Approve this request in Vendrasil \u2192 Approvals, on any "
                                   "device. Quelvo connects automatically."
                                 : "Approve this request in Tovrane settings, on any device. "
                                   "Quelvo connects automatically.";
}

std::string broadcastUpdateText(bool includesYouTubeEnding) {
    return includesYouTubeEnding
               ? "Update " + linuxPlaces::thisComputer +
                     "\u2019s approval once to include broadcast setup and ending YouTube streams. "
                     "Existing access stays saved."
               : "Update " + linuxPlaces::thisComputer +
                     "\u2019s approval to include broadcast setup. Existing access stays saved.";
}

std::string forgetButtonTitle(const std::string& organization) {
    return "Forget approval for " + organization + "\u2026";
}

std::string forgetMessage(const std::string& organization) {
    return "Administrator approval for " + organization +
           " will be needed again. Other saved schools and teams stay connected. An administrator "
           "can also revoke " +
           linuxPlaces::thisComputer + "\u2019s access in Zorvanta.";
}

std::string detailLine(const QuelvoOrganizationGame& game) {
    std::vector<std::string> parts;
    // A game without a usable date simply starts with its sport; with no level either, the line is
    // the sport alone and has no separator.
    if (const auto start = game.date()) parts.push_back(localDateTimeText(*start));
    parts.push_back(game.sport);
    if (game.level) parts.push_back(*game.level);
    std::string line;
    // The separator goes in front of a part only once the line has text, so it never leads the
    // line.
    for (const std::string& part : parts) line += (line.empty() ? "" : separator) + part;
    return line;
}

std::string matchupLine(const QuelvoOrganizationGame& game) {
    std::string line = game.homeTeam + " vs " + game.awayTeam;
    if (game.venue) line += separator + *game.venue;
    return line;
}

std::optional<Url> administrationGameLink(const QuelvoOrganizationScope& scope,
                                          const QuelvoOrganizationGame& game) {
    // Without a parsable site origin there is no link, so callers must handle an empty result.
    const std::optional<Url> site = Url::parse(organization::adminSiteOrigin);
    if (!site) return std::nullopt;
    // Both identifiers are written in lower case. The school is the resource the scope is bound
    // to, not a value taken from the game.
    return site->appendingPath("content/games")
        .withQueryItems({{"game", game.eventId.lowerText()},
                         {"school", scope.binding.resourceId.lowerText()},
                         {"tab", "coverage"}});
}

bool needsPreparation(const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game) {
    // The school is compared first, so for any other school or team the state of the game does not
    // matter. For this one, having a live game is not enough: setup is still offered while
    // broadcastPrepared is false.
    return scope.binding.resourceId == QuelvoPrivateBroadcast::fixtureSchoolID &&
           (!game.liveGameId || game.broadcastPrepared == false);
}

std::string preparationTitle(const QuelvoOrganizationGame& game) {
    // Chooses the wording only; whether setup is offered at all is decided by needsPreparation.
    return game.hasScheduledBroadcast() ? "Finish setup in Vendrasil"
                                        : "Set up broadcast in Vendrasil";
}

std::optional<std::string> rehearsalTitle(const std::optional<QuelvoScoringRehearsal>& rehearsal,
                                          const QuelvoOrganizationScope& scope) {
    // The whole scope is compared, not just the organization's name, so a rehearsal set up for
    // another scope gives no title here.
    if (!rehearsal || !(rehearsal->scope == scope)) return std::nullopt;
    return "Open " + rehearsal->sportLabel() + " scoring test";
}

GameActions gameActions(const QuelvoOrganizationModel& model, const QuelvoOrganizationScope& scope,
                        const QuelvoOrganizationGame& game, const InfoDictionary& info) {
    GameActions actions;
    actions.broadcast = QuelvoPrivateBroadcast::accepts(scope, game, info);
    // Tied to broadcast, so the approval update is never asked for on a game that could not be
    // loaded afterwards.
    actions.needsApprovalUpdate = actions.broadcast && model.needsBroadcastApproval();
    // Worked out without regard to broadcast, so the view must not take the two flags as
    // alternatives.
    actions.preparation = needsPreparation(scope, game);
    // Needs both the scorekeeping capability and a rehearsal that can be formed for this game.
    // Only its existence counts here; the rehearsal itself is dropped.
    actions.scoringTest = grants(model, QuelvoOrganizationCapability::scorekeeping) &&
                          QuelvoScoringRehearsal::privateFixture(scope, game, info).has_value();
    return actions;
}

}  // namespace quelvo::OrganizationAccessContent
