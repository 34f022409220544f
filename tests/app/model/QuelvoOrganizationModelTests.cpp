#include "model/QuelvoOrganizationModel.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/InternetDate.hpp"
#include "model/QuelvoOrganizationDirectory.hpp"
#include "organization/OrganizationSettings.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/OrganizationServiceStandIn.hpp"
#include "peers/SecretStoreSession.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::ReplySequence;
using peers::SecretStoreSession;
using peers::StandInHandler;
using peers::StandInReply;
using peers::StandInRequest;
using Kind = QuelvoOrganizationBinding::Kind;
using State = QuelvoOrganizationModel::State;

const std::string tokenBody = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
// The device token and the approval ticket share one body and differ only in the prefix the
// organization settings give them.
const std::string deviceToken = std::string(organization::deviceTokenPrefix) + tokenBody;
const std::string ticket = std::string(organization::approvalTicketPrefix) + tokenBody;
const std::string deviceID = "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D";
const Uuid school = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
// The same instant as now, in the milliseconds the service uses for expiry times.
const double nowMilliseconds = 1772366400000.0;

std::string path(const std::string& function) {
    return "/functions/v1/quelvo-connections/" + function;
}

json bindingJson(const QuelvoOrganizationBinding& binding) {
    return toJson(binding);
}

class QuelvoOrganizationModelTest : public peers::SecretStoreTest {
  protected:
    // The games window starts at local midnight, so without a fixed zone the expected start times
    // would depend on the machine. Setting it before each test also undoes the zone that the
    // daylight test leaves in the environment. The C library takes up the new value at tzset.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // These are the replies for a service where everything succeeds. A test that needs another
        // outcome registers its own reply for the same method and path, which takes the place of
        // the one set here.
        standIn.on("POST", path("pair/begin"), echoPending());
        standIn.on("POST", path("device/upgrade"), echoPending());
        answerClaims({approved()});
        standIn.on("POST", path("device/status"), statusReply({"games.read", "scorekeeping"}));
        standIn.on("POST", path("device/acknowledge"),
                   StandInReply::json(R"({"acknowledged":true})"));
        standIn.on("POST", path("catalog/games"), [](const StandInRequest& request) {
            // One game at the start of whatever window is asked for.
            const json body = json::parse(request.body);
            // Echoing the requested start as the game's start lets a test read the window the
            // model asked for from the loaded game.
            return StandInReply::json(
                json::array({json{{"eventId", "00000000-0000-4000-8000-0000000000aa"},
                                  {"title", "Varsity game"},
                                  {"startsAt", body["from"]},
                                  {"sport", "basketball"},
                                  {"homeTeam", "Northside"},
                                  {"awayTeam", "Southside"}}})
                    .dump());
        });
    }
    void TearDown() override { vault.forget(*Url::parse(standIn.origin()), binding); }

    // A pending reply for what was asked, expiring 600 s after the clock's now.
    StandInHandler echoPending() {
        // The capabilities are copied from the request, so one handler fits both a first request
        // and an upgrade, whatever set they ask for. The ticket and code are always the same.
        return [this](const StandInRequest& request) {
            const json asked = json::parse(request.body);
            return StandInReply::json(json{
                {"ticket", ticket},
                {"code", "0123456789AB"},
                {"expiresAt", expiresAt},
                {"capabilities",
                 asked["capabilities"]}}.dump());
        };
    }
    // The default capabilities are the three that a plain start asks for, so the approval grants
    // exactly what was requested.
    StandInReply approved(json capabilities = json::array({"games.read", "branding.read",
                                                           "scorekeeping"})) const {
        return StandInReply::json(json{
            {"status", "approved"},
            {"token", deviceToken},
            {"deviceId", deviceID},
            {"binding", bindingJson(binding)},
            {"capabilities",
             capabilities}}.dump());
    }
    static StandInReply stillPending() { return StandInReply::json(R"({"status":"pending"})"); }
    // Carries the organization name that a connected state shows. The capabilities here are the
    // ones the model reports after a refresh, and they may be fewer than those saved with the
    // credential.
    StandInReply statusReply(std::vector<std::string> capabilities) const {
        return StandInReply::json(json{
            {"deviceId", deviceID},
            {"binding", bindingJson(binding)},
            {"capabilities", capabilities},
            {"organization",
             "Northside High"}}.dump());
    }
    void answerClaims(std::vector<StandInReply> replies) {
        // Shared between this function and the handler, so the sequence outlives this call and
        // successive claims move through the same list. Calling answerClaims again starts a new
        // list.
        auto sequence = std::make_shared<ReplySequence>(std::move(replies));
        standIn.on("POST", path("pair/claim"),
                   [sequence](const StandInRequest&) { return sequence->next(); });
    }

    QuelvoOrganizationClient clientFor(QuelvoOrganizationBinding forBinding) {
        return QuelvoOrganizationClient(
            *Url::parse(standIn.origin()), forBinding,
            QuelvoOrganizationClient::defaultTransport(transport, executor), clock);
    }
    std::shared_ptr<QuelvoOrganizationModel> makeModel(
        bool loadCatalog = true, QuelvoOrganizationModel::YouTubeEndingScope ending = {}) {
        return QuelvoOrganizationModel::make(clientFor(binding), storage, loadCatalog, clock, {},
                                             std::move(ending));
    }
    // Runs an operation to its end; fails the test when it does not end.
    void run(Task<void> task) {
        // Any outcome counts as ended, a failure or a cancellation included; tests judge the
        // result by the model's state. A failed assertion returns from this helper only, so the
        // test body goes on after it.
        bool ended = false;
        spawn(executor, std::move(task), [&](Outcome<void>) { ended = true; });
        ASSERT_TRUE(executor.runUntil([&] { return ended; }, 30s));
    }
    // Counts since the test began and across all its models, so a test that makes several compares
    // with an earlier count or adds up the totals.
    std::size_t sentTo(const std::string& function) const {
        return standIn.requestsTo(path(function)).size();
    }
    // Puts the approval straight into the vault, so no pairing request is counted. The model reads
    // it when an operation needs it, which is why this may come after the model was made.
    // Broadcast control is left out, so an upgrade still has something to ask for.
    void saveApproval() {
        vault.save(QuelvoOrganizationCredential::make(
            *Url::parse(standIn.origin()), binding, *Uuid::parse(deviceID),
            {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::brandingRead,
             QuelvoOrganizationCapability::scorekeeping},
            Secret(deviceToken)));
    }

    QuelvoOrganizationBinding binding{Kind::schools, school};
    // Ten minutes after now. The echoing handler reads it when a request arrives, and the expiry
    // test sets the clock to exactly this value.
    double expiresAt = nowMilliseconds + 600'000;
    HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("model")};
    QuelvoOrganizationVault vault{storage};
    std::shared_ptr<QuelvoOrganizationModel> model = makeModel();
};

TEST_F(QuelvoOrganizationModelTest, AnApprovalRunsFromRequestToConnectedAndSurvivesARestart) {
    peers::TemporaryFolder folder;
    const std::filesystem::path defaultsFile = folder.path() / "defaults.json";
    const QuelvoOrganizationScope scope{"Northside High", binding, *Url::parse(standIn.origin())};
    {
        FileDefaultsStore defaults(defaultsFile);
        QuelvoOrganizationDirectory directory({scope}, storage, defaults);
        // Selecting writes the choice to the defaults file, which is what the second launch below
        // finds it by.
        ASSERT_TRUE(directory.select(scope.id(), false));
        EXPECT_TRUE(directory.connectedScopes().empty());

        answerClaims({stillPending(), approved()});
        run(model->restore());
        EXPECT_EQ(model->state().get(), State::idle());
        // White space around the name does not stop the request: the name is judged after
        // trimming.
        run(model->start("  Gym Mac \n"));
        EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));
        EXPECT_FALSE(model->busy().get());
        EXPECT_EQ(json::parse(standIn.requestsTo(path("pair/begin"))[0].body)["capabilities"],
                  json::array({"games.read", "branding.read", "scorekeeping"}));

        bool waited = false;
        spawn(executor, model->waitForApproval(), [&](Outcome<void>) { waited = true; });
        // A recorded request alone does not mean the claim is over, because its reply may still be
        // under way. Waiting for busy to clear as well makes sure the pause has begun before time
        // is moved.
        ASSERT_TRUE(executor.runUntil(
            [&] { return sentTo("pair/claim") == 1 && !model->busy().get(); }, 30s));
        EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));
        // The next claim follows 3 s after the previous one ended, on the model's executor.
        executor.advance(2999ms);
        EXPECT_EQ(sentTo("pair/claim"), 1u);
        // Completes the 3000 ms, so the second claim goes out now and gets the approval.
        executor.advance(1ms);
        ASSERT_TRUE(executor.runUntil([&] { return waited; }, 30s));

        EXPECT_EQ(sentTo("pair/claim"), 2u);
        EXPECT_EQ(model->state().get(), State::connected("Northside High"));
        EXPECT_TRUE(model->hasSavedApproval().get());
        EXPECT_FALSE(model->busy().get());
        EXPECT_EQ(model->message().get(), std::nullopt);
        ASSERT_EQ(model->games()->size(), 1u);
        EXPECT_EQ(model->games()->front().startsAt, "2026-03-01T00:00:00.000Z");
        EXPECT_EQ(sentTo("device/acknowledge"), 1u);
        // The directory was built before the approval existed and learns of it by reading the
        // store again.
        EXPECT_TRUE(directory.refreshRemembered());
        EXPECT_EQ(directory.connectedScopes().size(), 1u);
    }
    // Dropped before the relaunch, so whatever the next model knows comes from the store and the
    // service.
    model.reset();

    // A new launch on the same secret store and defaults file.
    FileDefaultsStore defaults(defaultsFile);
    QuelvoOrganizationDirectory directory({scope}, storage, defaults);
    EXPECT_EQ(directory.selectedID().get(), scope.id());
    EXPECT_EQ(directory.rememberedIDs().get(), std::set<std::string>{scope.id()});
    const auto relaunched = makeModel();
    run(relaunched->restore());
    EXPECT_EQ(relaunched->state().get(), State::connected("Northside High"));
    EXPECT_TRUE(relaunched->hasSavedApproval().get());
    EXPECT_EQ(relaunched->games()->size(), 1u);
    // The restored approval needs no new pairing request. The two status requests are one after
    // the approval and one for this restore.
    EXPECT_EQ(sentTo("pair/begin"), 1u);
    EXPECT_EQ(sentTo("device/status"), 2u);
}

TEST_F(QuelvoOrganizationModelTest, EachClaimOutcomeLeavesTheRequestWaitingOrDropsIt) {
    // The resource id is the right one and only the kind differs, which is enough for the approval
    // to be turned down and not saved.
    const StandInReply otherOrganization = StandInReply::json(json{
        {"status", "approved"},
        {"token", deviceToken},
        {"deviceId", deviceID},
        {"binding", {{"kind", "teams"}, {"resourceId", school.lowerText()}}},
        {"capabilities",
         {"games.read", "branding.read", "scorekeeping"}}}.dump());
    struct Case {
        std::string label;
        StandInReply reply;
        std::optional<State> state;  // nothing: still waiting
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unavailable", StandInReply::json("{}", 503), std::nullopt,
         "Connection interrupted. Waiting for approval; retrying automatically."},
        {"another organization", otherOrganization, State::idle(),
         "Approval did not match this organization. Request a new code."},
        {"refused", StandInReply::json("{}", 401), State::idle(),
         "Approval request is no longer available. Request a new code."},
    };
    for (const Case& each : cases) {
        // Each row needs a model of its own, because start runs only from idle and the first row
        // ends still waiting.
        model = makeModel();
        answerClaims({each.reply});
        run(model->start("Gym Mac"));
        run(model->poll());
        EXPECT_EQ(model->state().get(), each.state.value_or(State::waiting("0123456789AB")))
            << each.label;
        EXPECT_EQ(model->message().get(), each.message) << each.label;
        EXPECT_FALSE(model->busy().get()) << each.label;
        EXPECT_FALSE(model->hasSavedApproval().get()) << each.label;
    }
    // The row with the other organization did deliver a token, so this also shows that a
    // mismatched credential never reached the vault.
    EXPECT_EQ(vault.load(*Url::parse(standIn.origin()), binding), std::nullopt);

    // A connection failure keeps polling with the same code until another outcome.
    model = makeModel();
    answerClaims({StandInReply::json("{}", 503), stillPending(), approved()});
    run(model->start("Gym Mac"));
    bool waited = false;
    spawn(executor, model->waitForApproval(), [&](Outcome<void>) { waited = true; });
    // The message appears once the failed first claim has been handled, which marks the start of
    // the pause before the next one.
    ASSERT_TRUE(
        executor.runUntil([&] { return !model->busy().get() && model->message().get(); }, 30s));
    // The rows above sent claims as well, so the next claim is counted from here and not from
    // zero.
    const std::size_t before = sentTo("pair/claim");
    executor.advance(3s);
    ASSERT_TRUE(executor.runUntil(
        [&] { return sentTo("pair/claim") == before + 1 && !model->busy().get(); }, 30s));
    // The second claim was answered with pending, and that leaves the text from the failed first
    // claim in place.
    EXPECT_EQ(model->message().get(),
              "Connection interrupted. Waiting for approval; retrying automatically.");
    EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));
    executor.advance(3s);
    ASSERT_TRUE(executor.runUntil([&] { return waited; }, 30s));
    EXPECT_EQ(model->state().get(), State::connected("Northside High"));
}

TEST_F(QuelvoOrganizationModelTest, ACodeAtItsExpiryEndsTheWaitWithoutAClaim) {
    run(model->start("Gym Mac"));
    // Set to the expiry itself and not past it: a code is already expired at that instant. Only
    // the wall clock moves, as the executor's time plays no part in expiry.
    clock.set(WallTime(std::chrono::milliseconds(static_cast<std::int64_t>(expiresAt))));
    run(model->waitForApproval());
    EXPECT_EQ(sentTo("pair/claim"), 0u);
    EXPECT_EQ(model->state().get(), State::idle());
    EXPECT_EQ(model->message().get(), "Approval code expired. Request a new code.");
    // Nothing pending: the wait ends at once.
    run(model->waitForApproval());
    EXPECT_EQ(sentTo("pair/claim"), 0u);
}

TEST_F(QuelvoOrganizationModelTest, CancellingTheWaitEndsThePollingAndKeepsTheCode) {
    answerClaims({stillPending()});
    run(model->start("Gym Mac"));
    std::stop_source stop;
    bool waited = false;
    spawn(
        executor, model->waitForApproval(), [&](Outcome<void>) { waited = true; },
        stop.get_token());
    // The first claim is over by now, so the stop arrives during the pause between two claims.
    ASSERT_TRUE(
        executor.runUntil([&] { return sentTo("pair/claim") == 1 && !model->busy().get(); }, 30s));
    stop.request_stop();
    ASSERT_TRUE(executor.runUntil([&] { return waited; }, 30s));
    // Longer than three polling intervals, so a wait that had survived the stop would have sent
    // further claims.
    executor.advance(10s);
    EXPECT_EQ(sentTo("pair/claim"), 1u);
    EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));
}

TEST_F(QuelvoOrganizationModelTest, ACredentialArrivingAfterSuspendIsNotSaved) {
    StandInReply slow = approved();
    // Holds the approval back long enough for suspend to be called while the claim is still under
    // way.
    slow.delay = 200ms;
    answerClaims({slow});
    run(model->start("Gym Mac"));
    bool polled = false;
    spawn(executor, model->poll(), [&](Outcome<void>) { polled = true; });
    // Starts the poll without waiting for its reply; busy then confirms that the claim is in
    // progress.
    executor.runUntilIdle();
    ASSERT_TRUE(model->busy().get());
    model->suspend();
    // Suspend clears busy at once and does not wait for the outstanding claim to end.
    EXPECT_FALSE(model->busy().get());
    ASSERT_TRUE(executor.runUntil([&] { return polled; }, 30s));
    // The claim did reach the service and was answered with an approval, so the empty vault below
    // comes from the model dropping a late result.
    EXPECT_EQ(sentTo("pair/claim"), 1u);
    EXPECT_FALSE(model->busy().get());
    EXPECT_EQ(model->state().get(), State::idle());
    EXPECT_EQ(vault.load(*Url::parse(standIn.origin()), binding), std::nullopt);
}

// Walks the model through connected, saved, denied, idle and waiting, and tries start in each.
// Only the try from idle may send a request, so the count stays at zero until forget and then at
// one.
TEST_F(QuelvoOrganizationModelTest, StartRunsOnlyFromIdleWithoutASavedApproval) {
    saveApproval();
    run(model->restore());
    ASSERT_EQ(model->state().get(), State::connected("Northside High"));
    run(model->start("Gym Mac"));
    // With an approval in the vault, suspend ends in saved; without one it ends in idle, as in the
    // test of the late credential.
    model->suspend();
    ASSERT_EQ(model->state().get(), State::saved());
    run(model->start("Gym Mac"));
    EXPECT_EQ(sentTo("pair/begin"), 0u);

    // Refusing the status request moves the model to denied, yet the approval remains, so start is
    // still held back until forget removes it.
    standIn.on("POST", path("device/status"), StandInReply::json("{}", 401));
    run(model->refresh());
    ASSERT_EQ(model->state().get(), State::denied());
    run(model->start("Gym Mac"));
    EXPECT_EQ(sentTo("pair/begin"), 0u);

    model->forget();
    EXPECT_EQ(model->state().get(), State::idle());
    EXPECT_FALSE(model->hasSavedApproval().get());
    run(model->start("Gym Mac"));
    EXPECT_EQ(sentTo("pair/begin"), 1u);
    run(model->start("Gym Mac"));
    EXPECT_EQ(sentTo("pair/begin"), 1u) << "started again while waiting";

    // The name field catches what the service would refuse, by the client's own rule.
    for (const std::string& name :
         std::vector<std::string>{"", " \n ", "Gym\tMac", std::string(81, 'm')}) {
        // The four names are empty, blank, broken by a tab inside, and one character over the
        // limit of 80.
        EXPECT_EQ(QuelvoOrganizationModel::nameProblem(name),
                  "Enter a short name for this computer.")
            << name;
    }
    // The raw text has 82 characters, but the limit applies to the trimmed name, which has exactly
    // 80 and is accepted.
    EXPECT_EQ(QuelvoOrganizationModel::nameProblem(" " + std::string(80, 'm') + " "), std::nullopt);
    model = makeModel();
    // A tab trims to an empty name. Start itself reports this with the general request failure, so
    // the specific text has to come from nameProblem beforehand.
    run(model->start("\t"));
    EXPECT_EQ(model->state().get(), State::idle());
    EXPECT_EQ(model->message().get(),
              "Could not request approval. Check your connection and retry.");
}

TEST_F(QuelvoOrganizationModelTest, ASchoolThatMayEndVideoEventsAsksForFiveCapabilities) {
    // The scope names a service origin and the schools on it. Both have to match: the second model
    // lists the same school under a different origin and does not get the extra capabilities.
    model = makeModel(true, {standIn.origin(), {school}});
    EXPECT_TRUE(model->includesYouTubeEnding());
    run(model->start("Gym Mac"));
    // A first request lists the capabilities in this fixed order, unlike an upgrade, which sends
    // them sorted.
    EXPECT_EQ(json::parse(standIn.requestsTo(path("pair/begin"))[0].body)["capabilities"],
              json::array({"games.read", "branding.read", "scorekeeping", "broadcast.control",
                           "youtube.end"}));

    const auto elsewhere = makeModel(true, {"https://other.example.test", {school}});
    EXPECT_FALSE(elsewhere->includesYouTubeEnding());
}

TEST_F(QuelvoOrganizationModelTest, UpgradesAskForTheSortedUnionOnTopOfTheSavedApproval) {
    saveApproval();
    run(model->restore());
    ASSERT_TRUE(model->needsBroadcastApproval());
    // The saved approval holds three capabilities; adding broadcast control makes four, sent in
    // alphabetical order.
    run(model->requestBroadcastApproval("Gym Mac"));
    EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));
    const auto upgrades = standIn.requestsTo(path("device/upgrade"));
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(json::parse(upgrades[0].body)["capabilities"],
              json::array({"branding.read", "broadcast.control", "games.read", "scorekeeping"}));
    // An upgrade is authorized by the token of the approval it extends.
    EXPECT_EQ(upgrades[0].headers.find("Authorization"), "Bearer " + deviceToken);
    run(model->requestBroadcastApproval("Gym Mac"));
    EXPECT_EQ(sentTo("device/upgrade"), 1u) << "asked again while a request is pending";

    // Ending video events: an upgrade with a saved approval, a new request without one.
    model = makeModel(true, {standIn.origin(), {school}});
    // No restore comes first, so the model finds the saved approval in the vault by itself. The
    // earlier upgrade was never claimed, so the union starts again from the same three
    // capabilities; ending video events adds broadcast control as well as its own.
    run(model->requestYouTubeEndingApproval("Gym Mac"));
    EXPECT_EQ(json::parse(standIn.requestsTo(path("device/upgrade"))[1].body)["capabilities"],
              json::array({"branding.read", "broadcast.control", "games.read", "scorekeeping",
                           "youtube.end"}));
    // With the approval gone, the same call becomes an ordinary pairing request instead of an
    // upgrade.
    vault.forget(*Url::parse(standIn.origin()), binding);
    model = makeModel(true, {standIn.origin(), {school}});
    run(model->requestYouTubeEndingApproval("Gym Mac"));
    EXPECT_EQ(sentTo("pair/begin"), 1u);
    EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));

    // Without a saved approval there is nothing to upgrade.
    model = makeModel();
    run(model->restore());
    run(model->requestBroadcastApproval("Gym Mac"));
    // Still the two upgrades from above: the call without an approval sent nothing and left the
    // model idle.
    EXPECT_EQ(sentTo("device/upgrade"), 2u);
    EXPECT_EQ(model->state().get(), State::idle());
}

// A refresh asks for the status first and the games second, and each row sets both replies. A
// refused status leads to denied, while other failures fall back to saved. Missing schedule access
// still counts as connected, with a message.
TEST_F(QuelvoOrganizationModelTest, ARefreshEndsInItsStateAndMessageByWhatFailed) {
    saveApproval();
    const StandInReply ok = statusReply({"games.read", "scorekeeping"});
    struct Case {
        std::string label;
        StandInReply status;
        StandInReply catalog;
        State state;
        std::optional<std::string> message;
        // How many capabilities the model reports afterwards. A catalog answer of 400 keeps the
        // two that were just confirmed, while 502 leaves none.
        std::size_t capabilities;
    };
    const std::vector<Case> cases = {
        {"refused", StandInReply::json("{}", 401), StandInReply::json("[]"), State::denied(),
         "Access is unavailable for this computer. Ask an administrator to check its approval, "
         "then "
         "retry. Saved approval has not been deleted.",
         0},
        {"unavailable", StandInReply::json("{}", 500), StandInReply::json("[]"), State::saved(),
         "Could not load your games. Saved approval is unchanged; retry when connected.", 0},
        {"catalog too busy", ok, StandInReply::json("{}", 400), State::saved(),
         "This school’s schedule is too large to load right now. Your approval is saved. Use the "
         "game code to load a broadcast.",
         2},
        {"catalog unavailable", ok, StandInReply::json("{}", 502), State::saved(),
         "Could not load your games. Saved approval is unchanged; retry when connected.", 0},
        {"no schedule access", statusReply({"scorekeeping"}), StandInReply::json("[]", 500),
         State::connected("Northside High"),
         "Schedule access is not enabled. Contact your administrator.", 1},
        {"confirmed, no games", ok, StandInReply::json("[]"), State::connected("Northside High"),
         std::nullopt, 2},
    };
    // All rows run on one model, so each restore must also clear what the row before it left. The
    // two capabilities of the busy catalog, for example, have to be gone in the row after it.
    for (const Case& each : cases) {
        standIn.on("POST", path("device/status"), each.status);
        standIn.on("POST", path("catalog/games"), each.catalog);
        run(model->restore());
        EXPECT_EQ(model->state().get(), each.state) << each.label;
        EXPECT_EQ(model->message().get(), each.message) << each.label;
        EXPECT_EQ(model->capabilities()->size(), each.capabilities) << each.label;
        EXPECT_TRUE(model->games()->empty()) << each.label;
        EXPECT_FALSE(model->busy().get()) << each.label;
        // No failure may cost the approval, not even a refusal by the service.
        EXPECT_TRUE(model->hasSavedApproval().get()) << each.label;
    }
    EXPECT_TRUE(vault.load(*Url::parse(standIn.origin()), binding));
}

TEST_F(QuelvoOrganizationModelTest, AFailedAcknowledgementOrNoCatalogChangesNothingElse) {
    saveApproval();
    // The service declines the acknowledgement, but the connection and the games stand and no
    // message is shown.
    standIn.on("POST", path("device/acknowledge"), StandInReply::json(R"({"acknowledged":false})"));
    run(model->restore());
    EXPECT_EQ(model->state().get(), State::connected("Northside High"));
    EXPECT_EQ(model->games()->size(), 1u);
    EXPECT_EQ(model->message().get(), std::nullopt);

    model->select(*Uuid::parse("00000000-0000-4000-8000-0000000000aa"));
    EXPECT_TRUE(model->selectedGame().get());
    model->select(*Uuid::parse("00000000-0000-4000-8000-0000000000bb"));
    EXPECT_FALSE(model->selectedGame().get());

    // The first model has loaded games already, so the second must leave this count unchanged.
    const std::size_t catalogRequests = sentTo("catalog/games");
    const auto scoring = makeModel(false);
    run(scoring->restore());
    EXPECT_EQ(scoring->state().get(), State::connected("Northside High"));
    EXPECT_TRUE(scoring->games()->empty());
    EXPECT_EQ(sentTo("catalog/games"), catalogRequests);
}

TEST_F(QuelvoOrganizationModelTest, TheGamesWindowStartsAtLocalMidnightAcrossADaylightChange) {
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // 2026-03-08T19:00:00Z, 15:00 local on the day the clocks go forward.
    clock.set(WallTime(std::chrono::seconds(1772996400)));
    saveApproval();
    run(model->restore());
    const json body = json::parse(standIn.requestsTo(path("catalog/games")).at(0).body);
    // Midnight that day is still on standard time, five hours behind UTC, although the clock
    // itself already reads daylight time.
    EXPECT_EQ(body["from"], "2026-03-08T05:00:00.000Z");
    // The window is 14 times 24 hours long, not 14 calendar days. Its end is therefore at 05:00
    // UTC again, which after the change is 01:00 local time and not midnight.
    EXPECT_EQ(body["until"], "2026-03-22T05:00:00.000Z");
}

TEST_F(QuelvoOrganizationModelTest, ADamagedSavedItemCanBeForgottenAndRequestedAnew) {
    // Written past the vault under the very key the model looks up, so an item is found there but
    // cannot be read as a credential.
    storage.write(QuelvoOrganizationVault::key(standIn.origin(), binding), "not a credential");
    run(model->restore());
    EXPECT_EQ(model->state().get(), State::saved());
    // An unreadable item still counts as a saved approval. Otherwise the model would be idle and
    // offer a new request while the old item was still in the store.
    EXPECT_TRUE(model->hasSavedApproval().get());
    EXPECT_EQ(model->message().get(),
              "This computer’s saved approval can’t be read. Forget it, then request a new code.");
    EXPECT_EQ(storage.read(QuelvoOrganizationVault::key(standIn.origin(), binding)),
              "not a credential");
    // Without a readable token there is nothing to ask the service with, so the restore ends
    // before sending a request.
    EXPECT_TRUE(standIn.requests().empty());

    // Forgetting works by key and does not need the contents to be readable, which makes it the
    // way out of this state.
    model->forget();
    EXPECT_EQ(model->state().get(), State::idle());
    run(model->start("Gym Mac"));
    EXPECT_EQ(model->state().get(), State::waiting("0123456789AB"));
}

TEST(QuelvoOrganizationModelDeathTest, ALockedStoreShowsTheUnlockTextsAndKeepsTheApproval) {
    // Returns an empty string on success and otherwise names the step that went wrong, since the
    // checks run in a separate process.
    const auto check = []() -> std::string {
        // A keyring of this process alone, so locking it disturbs no test beside it.
        SecretStoreSession session(SecretStoreSession::Daemons::startOwn);
        const KeychainRelayCredentialStorage storage;
        const QuelvoOrganizationVault vault(storage);
        const Url server = *Url::parse("https://org.example.test");
        const QuelvoOrganizationBinding binding{Kind::schools, school};
        vault.save(QuelvoOrganizationCredential::make(server, binding, *Uuid::parse(deviceID),
                                                      {QuelvoOrganizationCapability::gamesRead},
                                                      Secret(deviceToken)));
        ManualExecutor executor;
        ManualWallClock clock{now};
        // The transport throws when it is used, so an operation that tried to reach the service
        // would not pass unnoticed as an ordinary reply.
        const auto model =
            QuelvoOrganizationModel::make(QuelvoOrganizationClient(
                                              server, binding,
                                              [](HttpsRequest) -> Task<HttpsReply> {
                                                  throw std::logic_error("no request may be sent");
                                              },
                                              clock),
                                          storage, true, clock);
        // Running until idle is enough here because no network reply is awaited. The result goes
        // back to the caller, which turns a failure into a text instead of using an assertion.
        const auto runToEnd = [&](Task<void> task) {
            bool ended = false;
            spawn(executor, std::move(task), [&](Outcome<void>) { ended = true; });
            executor.runUntilIdle();
            return ended;
        };
        session.lockDefaultKeyring();
        if (!runToEnd(model->restore())) return "restore did not end";
        // A locked store shows as saved, but without claiming that an approval exists, since the
        // model could not look. A damaged item, by contrast, is known to exist and sets that flag.
        if (model->state().get() != State::saved() || model->hasSavedApproval().get() ||
            model->message().get() !=
                "Unlock the keyring and retry to restore this computer’s approval.") {
            return "restore on a locked store: wrong state or text";
        }
        // Saved is not idle, so start must not request a second approval while the first one is
        // merely out of reach.
        if (!runToEnd(model->start("Gym Mac")) || model->state().get() != State::saved()) {
            return "start ran outside idle";
        }
        // Nothing can be deleted while the keyring is locked, so the model has to say so and not
        // appear to have forgotten the approval.
        model->forget();
        if (model->message().get() != "Unlock the keyring to forget this computer’s approval.") {
            return "forget on a locked store: wrong text";
        }
        session.unlockDefaultKeyring();
        // Loading after the unlock proves that neither the failed restore nor the failed forget
        // removed the credential.
        if (!vault.load(server, binding)) return "the approval was lost";
        vault.forget(server, binding);
        return "";
    };
    peers::expectInFreshProcess(check);
}

}  // namespace
}  // namespace quelvo
