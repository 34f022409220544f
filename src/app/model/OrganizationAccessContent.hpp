#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/LinuxPlaces.hpp"
#include "model/QuelvoOrganizationModel.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// What the organization access view shows of one organization's approval and schedule: the
// texts and choices it derives from the model, the scope and its own list choices.
namespace OrganizationAccessContent {

inline constexpr std::size_t gamesShownFirst = 3;
inline constexpr const char* requestingText = "Requesting approval\u2026";
inline constexpr const char* loadingGamesText = "Loading games\u2026";
inline constexpr const char* approvedText = "Laptop approved";
inline const std::string rememberedText = "Approval remembered on " + linuxPlaces::thisComputer;
inline constexpr const char* uncheckedText = "Saved access could not be checked";
inline constexpr const char* upcomingTitle = "Upcoming games";
inline constexpr const char* chipGroup = "Games";
inline constexpr const char* scheduledChip = "Scheduled broadcasts";
inline constexpr const char* allGamesChip = "All school games";
inline constexpr const char* teamPreviewNote =
    "Use this game\u2019s code to load its broadcast. Team selection is a schedule preview.";
inline constexpr const char* notPreparedText =
    "Broadcast not prepared. Add coverage for this game in Vendrasil, then refresh.";
inline const std::string forgetTitle = "Forget " + linuxPlaces::thisComputer + "\u2019s approval?";

// The games the list offers: for a school with scheduled broadcasts only, those scheduled or
// prepared; otherwise all, in the model's order.
std::vector<QuelvoOrganizationGame> filteredGames(const std::vector<QuelvoOrganizationGame>& games,
                                                  QuelvoOrganizationBinding::Kind kind,
                                                  bool scheduledOnly);
// The first three unless all are asked for or fewer than four exist.
std::vector<QuelvoOrganizationGame> shownGames(const std::vector<QuelvoOrganizationGame>& filtered,
                                               bool showAll);
// The toggle's title; none for fewer than four games.
std::optional<std::string> showAllTitle(std::size_t filteredCount, bool showAll);
std::string emptyScheduleText(QuelvoOrganizationBinding::Kind kind, bool scheduledOnly);

std::string introText(bool includesYouTubeEnding);
std::string waitingHint(QuelvoOrganizationBinding::Kind kind);
std::string broadcastUpdateText(bool includesYouTubeEnding);
std::string forgetButtonTitle(const std::string& organization);
std::string forgetMessage(const std::string& organization);

// Start, sport and level that exist, joined with " · ".
std::string detailLine(const QuelvoOrganizationGame& game);
// Home " vs " away, and " · " venue when there is one.
std::string matchupLine(const QuelvoOrganizationGame& game);

// The school administration site's page for setting up the game's coverage.
std::optional<Url> administrationGameLink(const QuelvoOrganizationScope& scope,
                                          const QuelvoOrganizationGame& game);
// The fixed school's games without a live game or not prepared offer their setup.
bool needsPreparation(const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game);
std::string preparationTitle(const QuelvoOrganizationGame& game);
// "Open <sport> scoring test" for a rehearsal configured for exactly this scope.
std::optional<std::string> rehearsalTitle(const std::optional<QuelvoScoringRehearsal>& rehearsal,
                                          const QuelvoOrganizationScope& scope);

// The action groups of the selected game when it can be opened.
struct GameActions {
    // Load broadcast, or the approval update that it needs first.
    bool broadcast = false;
    bool needsApprovalUpdate = false;
    bool preparation = false;
    bool scoringTest = false;
};
GameActions gameActions(const QuelvoOrganizationModel& model, const QuelvoOrganizationScope& scope,
                        const QuelvoOrganizationGame& game, const InfoDictionary& info);

}  // namespace OrganizationAccessContent

}  // namespace quelvo
