/*
 * Checks which organization and game the health reports are attributed to, and how the health
 * reporter and the history journal feed their news back into the model. Each attribution test
 * brings a broadcast or a scoring rehearsal into some state and then asks for the scope and the
 * game ID. The settings and the factories go into the harness before the model is first asked for,
 * because the model takes them from there. The reporter and journal tests then call the callbacks
 * that the model handed to the factories and look at the values it shows.
 */
#include <gtest/gtest.h>

#include <thread>

#include "GameServiceDoubles.hpp"
#include "HealthDoubles.hpp"
#include "ModelHarness.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthAttribution.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/UpdateSafety.hpp"
#include "organization/OrganizationSettings.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

using nlohmann::json;

// The first attribution case finds its scope by this ID, so it has to stay equal to the school of
// the event that sessionOf() returns.
const char* schoolOfTheEvent = "99999999-8888-4777-8666-555555555555";
const char* otherSchool = "12121212-3434-4565-8787-909090909090";
const char* rehearsalGame = "0a0b0c0d-1111-4222-8333-444455556666";

// One usable entry of the configured scope list. An entry with the kind alone, as in the unusable
// case below, yields no scope.
json scopeEntry(const std::string& name, const std::string& resource) {
    return {{"organization", name},
            {"kind", "schools"},
            {"resourceID", resource},
            {"server", "https://org.example.test"}};
}

InfoDictionary withScopes(json scopes) {
    return InfoDictionary(json{{"QuelvoOrganizationConnectionsEnabled", true},
                               {"QuelvoOrganizationScopes", std::move(scopes)}});
}

// Builds the scope directly, without passing through the configuration. The parse results are
// dereferenced unchecked, so the resource has to be valid UUID text.
QuelvoOrganizationScope scopeOf(const std::string& name, const char* resource) {
    return {name,
            {QuelvoOrganizationBinding::Kind::schools, *Uuid::parse(resource)},
            *Url::parse("https://org.example.test")};
}

QuelvoScoringRehearsal rehearsalOf(const char* game, const QuelvoOrganizationScope& scope) {
    return {*Uuid::parse(game), scope, "quelvo-score-a.preview.zorvanta.invalid"};
}

// Changes nothing but the ID of the session's game, so that a different attribution can only come
// from the game's identity.
LiveGame gameWithID(const char* id) {
    LiveGame game = sessionOf().game;
    game.id = *Uuid::parse(id);
    return game;
}

class HealthAttributionTest : public ::testing::Test {
  protected:
    // Both factories have to be in place before a test first calls harness.model(). They refer to
    // the two members, so they must not be used after the fixture is gone.
    HealthAttributionTest() {
        harness.healthJournal = health.journalFactory();
        harness.healthReporter = health.reporterFactory(harness);
    }
    // Members are destroyed in reverse order, so the harness goes before the health objects.
    // Letting go here releases the kept reporter and journal while the executors they use still
    // exist.
    ~HealthAttributionTest() override { health.letGo(); }
    HealthAttribution& attribution() { return harness.model().health(); }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }
    // Reduces the scope to its organization name, so that an expectation can compare plain text,
    // with nullopt for no attribution.
    std::optional<std::string> scopeName() {
        const auto scope = attribution().healthReportScope();
        return scope ? std::optional<std::string>(scope->organization) : std::nullopt;
    }
    // The ID is compared as lower-case text, so the ID constants of these tests have to be written
    // in lower case.
    std::optional<std::string> gameName() {
        const auto game = attribution().healthReportGameID();
        return game ? std::optional<std::string>(game->lowerText()) : std::nullopt;
    }

    HealthObjects health;
    ModelHarness harness;
};

TEST_F(HealthAttributionTest, ABroadcastIsAttributedToItsOrganizationAndGame) {
    struct Case {
        const char* name;
        json scopes;
        bool adHoc;
        bool privateScope;
        std::optional<std::string> scope;
        std::optional<std::string> game;
    };
    // The matching scope stands second on purpose: a lookup that simply took the first entry would
    // answer Other High and fail the first case.
    const json both = json::array(
        {scopeEntry("Other High", otherSchool), scopeEntry("Northside High", schoolOfTheEvent)});
    // Scope and game go together in each row: either both are expected or neither is. A loaded
    // game without a scope therefore gives no game ID either.
    const std::vector<Case> cases{
        {"the configured scope of the event's school", both, false, false, "Northside High",
         gameID},
        {"no configured scope matches", json::array({scopeEntry("Other High", otherSchool)}), false,
         false, std::nullopt, std::nullopt},
        {"an unusable configuration reads as none", json::array({json{{"kind", "schools"}}}), false,
         false, std::nullopt, std::nullopt},
        {"the organization broadcast's own scope", json::array(), false, true, "Private High",
         gameID},
        {"an ad-hoc broadcast is never attributed", both, true, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A harness of its own for each case keeps the loaded game and the scope of one case out
        // of the next.
        ModelHarness h;
        h.info = withScopes(c.scopes);
        QuelvoModel& model = h.model();
        model.broadcast().loadGame(sessionOf());
        // The game is loaded first and the ad-hoc broadcast after it, with a matching scope
        // configured. The empty result thus shows that nothing of the earlier game's attribution
        // remains.
        if (c.adHoc) model.broadcast().loadAdHoc(youtubeAdHoc());
        if (c.privateScope) {
            // The configured list is empty in this case and the scope names a school other than
            // the event's, so Private High can only come from scopeTo and is not matched against
            // the school.
            model.scores().scopeTo(scopeOf("Private High", otherSchool));
        }
        const auto scope = model.health().healthReportScope();
        const auto game = model.health().healthReportGameID();
        EXPECT_EQ(scope ? std::optional<std::string>(scope->organization) : std::nullopt, c.scope);
        EXPECT_EQ(game ? std::optional<std::string>(game->lowerText()) : std::nullopt, c.game);
    }
    // With no broadcast loaded at all, neither value is given.
    ModelHarness none;
    EXPECT_EQ(none.model().health().healthReportScope(), std::nullopt);
    EXPECT_EQ(none.model().health().healthReportGameID(), std::nullopt);
}

TEST_F(HealthAttributionTest, ARehearsalCountsOnlyOnceAScoreOfItsOwnGameWasRead) {
    const std::string practiceGame(QuelvoScoringRehearsal::waterPoloGameID);
    // The configured rehearsal names the practice game, and the one configured scope is that of
    // the rehearsal school, so a result can only come from the rehearsal.
    harness.info = InfoDictionary(json{
        {"QuelvoReleaseChannel", "local-pilot"},
        {"QuelvoEmbeddedScoringEnabled", true},
        {"QuelvoOrganizationConnectionsEnabled", true},
        {"QuelvoOrganizationScopes",
         json::array({scopeEntry("Rehearsal High",
                                 QuelvoScoringRehearsal::rehearsalSchoolID.lowerText())})},
        {"QuelvoScoringRehearsal",
         {{"gameID", practiceGame}, {"pageHost", "quelvo-score-a.preview.zorvanta.invalid"}}}});
    ScoringRehearsals& rehearsals = harness.model().rehearsals();
    broadcast().selectScoringRehearsal();
    // While a game is loading, showing the practice game's score does not yet give an attribution,
    // although its ID is the right one.
    harness.model().loading().setGameLoading(true);
    harness.model().scores().showGame(gameWithID(practiceGame.c_str()));
    EXPECT_EQ(scopeName(), std::nullopt);
    EXPECT_EQ(gameName(), std::nullopt);

    harness.model().loading().setGameLoading(false);
    // Loading is over, but this score belongs to another game than the rehearsal's, so it does not
    // count.
    harness.model().scores().showGame(gameWithID(gameID));
    EXPECT_EQ(scopeName(), std::nullopt);

    harness.model().scores().showGame(gameWithID(practiceGame.c_str()));
    // The rehearsal school's scope goes by the fixture school's name.
    EXPECT_EQ(scopeName(), std::string(organization::fixtureSchoolName));
    EXPECT_EQ(gameName(), practiceGame);

    // The private fixture's rehearsal goes before the configured one.
    rehearsals.choosePrivate(rehearsalOf(gameID, scopeOf("Fixture High", schoolOfTheEvent)));
    // The last score shown is still the practice game's, while the rehearsal in force is now that
    // of gameID. The attribution stays empty until a score of that game is shown.
    EXPECT_EQ(scopeName(), std::nullopt);
    harness.model().scores().showGame(gameWithID(gameID));
    EXPECT_EQ(scopeName(), "Fixture High");
    EXPECT_EQ(gameName(), gameID);
}

// "Leaves" is meant as giving up: after the clearing, the private rehearsal, its selection and its
// attribution are all gone.
TEST_F(HealthAttributionTest, ClearingTheBroadcastLeavesTheRehearsalAndItsAttribution) {
    ScoringRehearsals& rehearsals = harness.model().rehearsals();
    rehearsals.choosePrivate(rehearsalOf(rehearsalGame, scopeOf("Fixture High", schoolOfTheEvent)));
    broadcast().selectScoringRehearsal();
    // Opened beforehand so that the clearing has a scorekeeper to close; otherwise the check below
    // would hold without it.
    harness.window.showScorekeeper.assign(true);
    harness.model().scores().showGame(gameWithID(rehearsalGame));
    // Has to hold first, since the empty scope at the end proves nothing if there was no
    // attribution to lose.
    ASSERT_EQ(scopeName(), "Fixture High");

    harness.model().reset().clear();
    EXPECT_FALSE(broadcast().scoringRehearsalSelected().get());
    EXPECT_FALSE(harness.window.showScorekeeper.get());
    EXPECT_EQ(rehearsals.privateScoringRehearsal().get(), std::nullopt);
    EXPECT_EQ(scopeName(), std::nullopt);
}

// Only a JSON true switches the reporter on. The text "true" and a missing key both count as off,
// and the reporter is made in these cases too, just not enabled.
TEST_F(HealthAttributionTest, TheReporterIsMadeOnceWithTheSwitchAndTheConfiguredScopes) {
    struct Case {
        const char* name;
        json value;
        bool enabled;
    };
    for (const Case& c : {Case{"on", true, true}, Case{"off", false, false},
                          Case{"a text", "true", false}, Case{"missing", nullptr, false}}) {
        SCOPED_TRACE(c.name);
        ModelHarness h;
        // Declared after the harness and so destroyed before it, which is why this test needs no
        // letGo().
        HealthObjects objects;
        h.healthReporter = objects.reporterFactory(h);
        json info{{"QuelvoOrganizationConnectionsEnabled", true},
                  {"QuelvoOrganizationScopes",
                   json::array({scopeEntry("Northside High", schoolOfTheEvent)})}};
        // A null value stands for the missing case: the key is left out of the dictionary, not
        // written as null.
        if (!c.value.is_null()) info["QuelvoHealthReportingEnabled"] = c.value;
        h.info = InfoDictionary(info);
        SchoolHealthReporter* first = h.model().health().schoolHealthReporter();
        // The second call has to return the same pointer, and the count below shows that the
        // factory did not run again.
        EXPECT_EQ(h.model().health().schoolHealthReporter(), first);
        EXPECT_EQ(objects.reportersMade, 1);
        EXPECT_EQ(objects.reporter->enabled, c.enabled);
        ASSERT_EQ(objects.reporter->scopes.size(), 1u);
        EXPECT_EQ(objects.reporter->scopes[0].organization, "Northside High");
        // This is the path the model passed to the factory. The reporter itself writes to a
        // temporary folder, so the test leaves the model's folder alone.
        EXPECT_TRUE(objects.reporterOutbox.string().ends_with("/Zorvanta Quelvo/HealthOutbox/"));
    }
}

TEST_F(HealthAttributionTest, TheReportersCallbacksReachTheModelWhileItLives) {
    // Makes the reporter. Until this call health.reporter is null and has no callbacks to invoke.
    attribution().schoolHealthReporter();
    health.reporter->issue("Health service unreachable.");
    EXPECT_EQ(attribution().remoteHealthIssue().get(), "Health service unreachable.");
    // An issue of nullopt takes back the one shown before.
    health.reporter->issue(std::nullopt);
    EXPECT_EQ(attribution().remoteHealthIssue().get(), std::nullopt);
    health.reporter->incidentStatus("Problem report sent.");
    EXPECT_EQ(attribution().problemReportStatus().get(), "Problem report sent.");
    // The status is also posted as a notice under the health source, besides being kept as the
    // problem report status.
    EXPECT_EQ(notices().of(NoticeSource::health), "Problem report sent.");

    // The copy keeps the reporter alive across the restart, so that its callback can still be
    // called when the model it was made for is gone.
    const auto reporter = health.reporter;
    harness.restart();
    reporter->incidentStatus("Too late.");
    // The late status must not turn up in the model that is there after the restart.
    EXPECT_EQ(harness.model().notices().of(NoticeSource::health), std::nullopt);
}

TEST_F(HealthAttributionTest, EveryFailureOfTheHistoryShowsItsIssueAgain) {
    // The first call makes the journal and the next returns the same one, so the model gives its
    // failure callback to one journal only.
    attribution().healthJournal();
    EXPECT_EQ(attribution().healthJournal(), health.journal.get());
    EXPECT_EQ(health.journalsMade, 1);
    int shown = 0;
    attribution().healthHistoryIssue().changed().connect([&] { ++shown; });
    for (int failure = 0; failure < 2; ++failure) {
        // The failure is reported from another thread, as a journal may do. Joining at once means
        // that both reports are in before the main executor runs, so the order is fixed.
        std::thread([&] { health.failure(); }).join();
    }
    EXPECT_EQ(attribution().healthHistoryIssue().get(), std::nullopt);  // not before the main turn
    harness.main.runUntilIdle();
    // Both failures carry the same text and still notify twice. A value that stayed silent when
    // set to an equal text would give 1 here.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(attribution().healthHistoryIssue().get(),
              "Health history could not be saved. Video output is unchanged. Check recording "
              "storage and save a support report.");
}

}  // namespace
}  // namespace quelvo::model_test
