/*
 * Checks when a build's configuration yields a scoring rehearsal and when it yields none. Two JSON
 * builders describe a local pilot build and a private pilot build, and the tests wrap them in an
 * InfoDictionary, unchanged or altered, before asking for a rehearsal. The local pilot's comes
 * from its own configuration entry through read, while the private pilot's is made by
 * privateFixture from a scope and a catalogue game. The refusal cases start from configurations
 * that other tests here show to be accepted, so an empty result points to the alteration.
 */
#include "organization/QuelvoScoringRehearsal.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quelvo {
namespace {

using nlohmann::json;

const std::string rehearsalSchool = QuelvoScoringRehearsal::rehearsalSchoolID.lowerText();
const std::string testSchool = QuelvoScoringRehearsal::testSchoolID.lowerText();
const std::string host = "quelvo-score-pilot1.preview.zorvanta.invalid";
// Kept in lower case because the result is compared through lowerText.
const std::string waterPoloEvent = "261dee14-fa78-526c-8501-a6d353743af3";

// The server text is the same in every entry, so a scope naming another server matches no
// configured one.
json scopeEntry(const std::string& resource, const std::string& kind = "schools") {
    return {{"organization", "Rehearsal High"},
            {"kind", kind},
            {"resourceID", resource},
            {"server", "https://org.example.test"}};
}

// The local pilot build with its rehearsal of `game` on `pageHost`.
json localPilot(const std::string& game = std::string(QuelvoScoringRehearsal::waterPoloGameID),
                const std::string& pageHost = host) {
    // The teams entry comes first on purpose: code that took the first scope of the school,
    // whatever its kind, would fail the kind check in the first test.
    return {{"QuelvoReleaseChannel", "local-pilot"},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoOrganizationScopes",
             json::array({scopeEntry(rehearsalSchool, "teams"), scopeEntry(rehearsalSchool)})},
            {"QuelvoScoringRehearsal", {{"gameID", game}, {"pageHost", pageHost}}}};
}

// The local pilot build with one change made to it.
template <class Change>
json localPilotWith(Change change) {
    // A fresh document is built on each call, so a change made for one case can't leak into the
    // next.
    json info = localPilot();
    change(info);
    return info;
}

// The private pilot build with the test school's scope.
json privatePilot() {
    // There is no QuelvoScoringRehearsal entry here; the page host stands under its own key and
    // the game comes from the catalogue.
    return {{"QuelvoReleaseChannel", "private-next-pilot"},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoPrivateScoringPreviewHost", host},
            {"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoOrganizationScopes", json::array({scopeEntry(testSchool)})}};
}

// A given liveGame must be a readable UUID, since the parse result is dereferenced unchecked;
// nullopt leaves the game unlinked. The event ID is fixed and differs from the live game IDs used
// here, so a check on gameID shows which of the two was taken.
QuelvoOrganizationGame catalogueGame(std::optional<std::string> liveGame, std::string sport) {
    QuelvoOrganizationGame game;
    game.eventId = *Uuid::parse("00000000-0000-4000-8000-0000000000aa");
    if (liveGame) game.liveGameId = *Uuid::parse(*liveGame);
    game.sport = std::move(sport);
    return game;
}

TEST(QuelvoScoringRehearsal, TheLocalPilotReadsItsPracticeGameForTheRehearsalSchool) {
    const auto rehearsal = QuelvoScoringRehearsal::read(InfoDictionary(localPilot()));
    // ASSERT ends the test here on an empty result, before the lines below dereference it.
    ASSERT_TRUE(rehearsal);
    EXPECT_EQ(rehearsal->gameID.lowerText(), QuelvoScoringRehearsal::waterPoloGameID);
    EXPECT_EQ(rehearsal->pageHost, host);
    // The first schools scope of the rehearsal school, not the teams one before it.
    EXPECT_EQ(rehearsal->scope.binding.kind, QuelvoOrganizationBinding::Kind::schools);
    EXPECT_EQ(rehearsal->scope.binding.resourceId.lowerText(), rehearsalSchool);
    EXPECT_FALSE(rehearsal->isPrivateFixture());
    EXPECT_EQ(rehearsal->sportLabel(), "water-polo");
    EXPECT_FALSE(QuelvoScoringRehearsal::privatePreviewHost(InfoDictionary(localPilot())))
        << "the local pilot has no private preview host";
}

TEST(QuelvoScoringRehearsal, AConfigurationThatDoesNotFitGivesNoRehearsal) {
    const auto upper = std::string("63D24674-1183-458F-B40C-F5A56F8DABA7");
    const auto volleyball = std::string(QuelvoScoringRehearsal::volleyballGameID);
    // The host cases use the volleyball game, which the next test reads successfully with the
    // normal host, so only the host can be the cause of their refusal.
    std::vector<std::pair<std::string, json>> cases = {
        {"the private pilot channel",
         localPilotWith([](json& i) { i["QuelvoReleaseChannel"] = "private-next-pilot"; })},
        {"embedded scoring off",
         localPilotWith([](json& i) { i["QuelvoEmbeddedScoringEnabled"] = false; })},
        {"scoring as a text",
         localPilotWith([](json& i) { i["QuelvoEmbeddedScoringEnabled"] = "true"; })},
        {"no schools scope of the rehearsal school", localPilotWith([](json& i) {
             // The school is right but only its teams entry is left, and that kind doesn't count.
             i["QuelvoOrganizationScopes"] = json::array({scopeEntry(rehearsalSchool, "teams")});
         })},
        {"unreadable scopes", localPilotWith([](json& i) {
             // This entry has a kind but no resourceID, server or organization, so the scopes
             // can't be read.
             i["QuelvoOrganizationScopes"] = json::array({{{"kind", "schools"}}});
         })},
        {"a third key",
         localPilotWith([](json& i) { i["QuelvoScoringRehearsal"]["extra"] = "x"; })},
        {"no page host",
         localPilotWith([](json& i) { i["QuelvoScoringRehearsal"].erase("pageHost"); })},
        {"an upper-case game", localPilot(upper)},
        {"another game", localPilot("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8")},
        {"a longer host holding a preview host", localPilot(volleyball, "x." + host)},
        {"a host with a suffix", localPilot(volleyball, host + ".evil.test")},
        {"an upper-case host",
         localPilot(volleyball, "quelvo-score-PILOT1.preview.zorvanta.invalid")},
        {"an empty name", localPilot(volleyball, "quelvo-score-.preview.zorvanta.invalid")},
    };
    for (const auto& [name, info] : cases) {
        EXPECT_FALSE(QuelvoScoringRehearsal::read(InfoDictionary(info))) << name;
    }
}

TEST(QuelvoScoringRehearsal, EachPracticeGameHasItsSportLabel) {
    for (const auto& [game, label] : std::vector<std::pair<std::string_view, std::string>>{
             {QuelvoScoringRehearsal::volleyballGameID, "volleyball"},
             {QuelvoScoringRehearsal::waterPoloGameID, "water-polo"},
             {QuelvoScoringRehearsal::baseballGameID, "baseball"}}) {
        const auto rehearsal =
            QuelvoScoringRehearsal::read(InfoDictionary(localPilot(std::string(game))));
        // A bare ASSERT in a loop wouldn't tell which game failed, hence the streamed ID.
        ASSERT_TRUE(rehearsal) << game;
        EXPECT_EQ(rehearsal->sportLabel(), label);
    }
}

TEST(QuelvoScoringRehearsal, TheTestSchoolsFixtureEventsOpenWithTheirOwnSport) {
    const InfoDictionary info(privatePilot());
    // The private build configures one scope, and at(0) throws if none was read instead of
    // touching an empty list.
    const QuelvoOrganizationScope scope = QuelvoOrganizationScope::read(info).at(0);
    const auto rehearsal = QuelvoScoringRehearsal::privateFixture(
        scope, catalogueGame(waterPoloEvent, "water_polo"), info);
    ASSERT_TRUE(rehearsal);
    EXPECT_EQ(rehearsal->gameID.lowerText(), waterPoloEvent);
    EXPECT_EQ(rehearsal->pageHost, host);
    EXPECT_TRUE(rehearsal->isPrivateFixture());
    // A fixture keeps the catalogue's spelling, water_polo, whereas the configured practice game
    // is labelled water-polo.
    EXPECT_EQ(rehearsal->sportLabel(), "water_polo");
    EXPECT_FALSE(QuelvoScoringRehearsal::read(info))
        << "the private pilot has no configured rehearsal";

    // Upper case is accepted here because the ID has gone through Uuid::parse, while the
    // configured gameID is refused in upper case.
    const auto softball = QuelvoScoringRehearsal::privateFixture(
        scope, catalogueGame("6193238E-0F31-5A79-9CAA-70208ED98922", "softball"), info);
    ASSERT_TRUE(softball) << "the event is found whatever its case";
    EXPECT_EQ(softball->sportLabel(), "softball");
}

TEST(QuelvoScoringRehearsal, NoPrivateFixtureOutsideItsRules) {
    const InfoDictionary info(privatePilot());
    const QuelvoOrganizationScope scope = QuelvoOrganizationScope::read(info).at(0);
    // The copy differs from the configured scope in its server alone, so the school's ID isn't
    // enough for a match.
    QuelvoOrganizationScope otherServer = scope;
    otherServer.server = *Url::parse("https://elsewhere.example.test");
    QuelvoOrganizationScope teams = scope;
    teams.binding.kind = QuelvoOrganizationBinding::Kind::teams;
    json noHost = privatePilot();
    noHost.erase("QuelvoPrivateScoringPreviewHost");
    const InfoDictionary withoutHost(noHost);
    json broken = privatePilot();
    // The scope passed in was read from the intact configuration and is still valid; the refusal
    // comes from the dictionary's own scopes.
    broken["QuelvoOrganizationScopes"] = json::array({{{"kind", "schools"}}});
    const InfoDictionary unreadable(broken);
    const auto event = catalogueGame(waterPoloEvent, "water_polo");

    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(scope, event, withoutHost));
    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(scope, event, unreadable));
    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(otherServer, event, info))
        << "a scope the build does not configure";
    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(teams, event, info));
    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(
        scope, catalogueGame(std::nullopt, "water_polo"), info))
        << "no linked live game";
    // The sport has to be spelt exactly: water_polo passes for this same event in the test above,
    // water polo doesn't.
    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(
        scope, catalogueGame(waterPoloEvent, "water polo"), info))
        << "the sport written with a blank";
    EXPECT_FALSE(QuelvoScoringRehearsal::privateFixture(
        scope, catalogueGame("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8", "volleyball"), info))
        << "not a fixture event";
}

TEST(QuelvoScoringRehearsal, AnyScopeOfTheTestSchoolIsThePrivateFixture) {
    // Filled in by hand without any configuration, to show that the answer follows the bound
    // school's ID: a teams binding counts too, and changing only the ID turns it off.
    QuelvoScoringRehearsal rehearsal;
    rehearsal.scope.binding = {QuelvoOrganizationBinding::Kind::teams, *Uuid::parse(testSchool)};
    EXPECT_TRUE(rehearsal.isPrivateFixture());
    rehearsal.scope.binding.resourceId = *Uuid::parse(rehearsalSchool);
    EXPECT_FALSE(rehearsal.isPrivateFixture());
    // No gameID was set, so the label falls back to volleyball.
    EXPECT_EQ(rehearsal.sportLabel(), "volleyball") << "any other game";
}

}  // namespace
}  // namespace quelvo
