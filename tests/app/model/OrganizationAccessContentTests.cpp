/*
 * Compares the list, text and link helpers for an organization's games with literal results, from
 * which games are kept to when a game's setup is offered. The tests pass games from one numbered
 * builder straight to the helpers, with no model or harness in between. The process time zone is
 * the one piece of outside state, and the test that formats a date sets it first.
 */
#include "model/OrganizationAccessContent.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "organization/OrganizationSettings.hpp"

namespace quelvo {
namespace {

using Kind = QuelvoOrganizationBinding::Kind;
namespace content = OrganizationAccessContent;

// The number must stay between 1 and 9, since the date has room for one digit after its zero.
// Number 3 gives an id ending in 13, the title Game 3 and the start 2026-03-03T18:00:00Z. The two
// flags stay unset unless passed, so unset and false can be told apart.
QuelvoOrganizationGame gameNumbered(int number, std::optional<bool> scheduled = std::nullopt,
                                    std::optional<bool> prepared = std::nullopt) {
    QuelvoOrganizationGame game;
    game.eventId = *Uuid::parse("00000000-0000-4000-8000-0000000000" + std::to_string(10 + number));
    game.title = "Game " + std::to_string(number);
    game.startsAt = "2026-03-0" + std::to_string(number) + "T18:00:00Z";
    game.sport = "volleyball";
    game.homeTeam = "North";
    game.awayTeam = "South";
    game.broadcastScheduled = scheduled;
    game.broadcastPrepared = prepared;
    return game;
}

std::vector<std::string> titles(const std::vector<QuelvoOrganizationGame>& games) {
    std::vector<std::string> shown;
    for (const auto& game : games) shown.push_back(game.title);
    return shown;
}

TEST(OrganizationAccessContent, TheListFiltersForSchoolsOnlyAndShowsThreeOfFourOrMore) {
    // Either flag keeps a game in the filtered list: Game 3 stays on its prepared flag although
    // scheduled is false. Game 2, with both flags unset, drops out just as Game 4 does with both
    // false.
    const std::vector<QuelvoOrganizationGame> games = {
        gameNumbered(1, true), gameNumbered(2), gameNumbered(3, false, true),
        gameNumbered(4, false, false), gameNumbered(5, true)};
    struct Row {
        Kind kind;
        bool scheduledOnly;
        std::vector<std::string> filtered;
    } rows[] = {
        {Kind::schools, true, {"Game 1", "Game 3", "Game 5"}},
        {Kind::schools, false, {"Game 1", "Game 2", "Game 3", "Game 4", "Game 5"}},
        {Kind::teams, true, {"Game 1", "Game 2", "Game 3", "Game 4", "Game 5"}},
    };
    // The teams row asks for scheduled games yet expects all five, so the switch must have no
    // effect for that kind.
    for (const Row& row : rows) {
        EXPECT_EQ(titles(content::filteredGames(games, row.kind, row.scheduledOnly)), row.filtered)
            << int(row.kind) << row.scheduledOnly;
    }
    const std::vector<QuelvoOrganizationGame> three(games.begin(), games.begin() + 3);
    // Four is the first size that collapses. The title then counts the whole list, 4, and not the
    // one hidden game.
    const std::vector<QuelvoOrganizationGame> four(games.begin(), games.begin() + 4);
    EXPECT_EQ(content::shownGames(three, false).size(), 3u);
    EXPECT_EQ(content::showAllTitle(3, false), std::nullopt);
    EXPECT_EQ(titles(content::shownGames(four, false)),
              (std::vector<std::string>{"Game 1", "Game 2", "Game 3"}));
    EXPECT_EQ(content::showAllTitle(4, false), "Show all 4 games");
    EXPECT_EQ(content::shownGames(four, true).size(), 4u);
    EXPECT_EQ(content::showAllTitle(4, true), "Show fewer games");
}

TEST(OrganizationAccessContent, EmptyListsPointSchoolsToAllTheirGames) {
    EXPECT_EQ(content::emptyScheduleText(Kind::schools, true),
              "No broadcasts scheduled in the next two weeks. Choose All school games to set up "
              "coverage.");
    EXPECT_EQ(content::emptyScheduleText(Kind::schools, false),
              "No games scheduled in the next two weeks.");
    EXPECT_EQ(content::emptyScheduleText(Kind::teams, true),
              "No games scheduled in the next two weeks.");
}

TEST(OrganizationAccessContent, DetailsAndMatchupShowOnlyWhatTheGameHas) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // With the zone set to UTC, 18:00Z reads as 6:00 PM on whichever machine runs this. The
    // expected text has a narrow no-break space before PM.
    QuelvoOrganizationGame game = gameNumbered(2);
    game.level = "JV";
    EXPECT_EQ(content::detailLine(game), "Mar 2, 2026, 6:00\u202fPM \u00B7 volleyball \u00B7 JV");
    // A start that can't be parsed and a missing level must take their separators with them,
    // leaving the sport alone.
    game.startsAt = "next Tuesday";
    game.level.reset();
    EXPECT_EQ(content::detailLine(game), "volleyball");
    EXPECT_EQ(content::matchupLine(game), "North vs South");
    game.venue = "Main Gym";
    EXPECT_EQ(content::matchupLine(game), "North vs South \u00B7 Main Gym");
}

TEST(OrganizationAccessContent, TheAdministrationLinkNamesGameSchoolAndTabInLowerCase) {
    const QuelvoOrganizationScope scope{
        "North",
        {Kind::schools, *Uuid::parse("6B0C8F3E-2D4A-4F1B-9C7E-5A3D2E1F0B9C")},
        *Url::parse("https://org.example")};
    QuelvoOrganizationGame game = gameNumbered(1);
    game.eventId = *Uuid::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    EXPECT_EQ(content::administrationGameLink(scope, game)->text(),
              std::string(organization::adminSiteOrigin) +
                  "/content/games?game=aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee&school=6b0c8f3e-2d4a-"
                  "4f1b-9c7e-5a3d2e1f0b9c&tab=coverage");
}

TEST(OrganizationAccessContent, OnlyTheFixtureSchoolsUnpreparedGamesOfferTheirSetup) {
    const QuelvoOrganizationScope fixture{"Fixture",
                                          {Kind::schools, organization::fixtureSchoolID},
                                          *Url::parse("https://org.example")};
    QuelvoOrganizationScope other = fixture;
    // Nothing but the school id differs from the fixture's scope, so the refusal below rests on
    // that id.
    other.binding.resourceId = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
    // Prepared is true, but with no live game the setup still counts as unfinished.
    QuelvoOrganizationGame withoutLive = gameNumbered(1, std::nullopt, true);
    QuelvoOrganizationGame unprepared = gameNumbered(2, true, false);
    unprepared.liveGameId = *Uuid::parse("12121212-3434-4565-8787-909090909090");
    QuelvoOrganizationGame prepared = unprepared;
    prepared.broadcastPrepared = true;
    EXPECT_TRUE(content::needsPreparation(fixture, withoutLive));
    EXPECT_EQ(content::preparationTitle(withoutLive), "Finish setup in Vendrasil");
    EXPECT_TRUE(content::needsPreparation(fixture, unprepared));
    EXPECT_FALSE(content::needsPreparation(fixture, prepared));
    EXPECT_FALSE(content::needsPreparation(other, withoutLive));
    // Neither flag is set here, which gives the title for a first setup; withoutLive has the
    // prepared flag and so reads as one to finish.
    EXPECT_EQ(content::preparationTitle(gameNumbered(3)), "Set up broadcast in Vendrasil");
}

}  // namespace
}  // namespace quelvo
