/*
 * Checks YouTubeLifecycle from the first approval request to a confirmed end, against a test HTTPS
 * server and with the harness's clocks moved by hand. The fixture wires the lifecycle into the
 * harness and counts exchanges as they end, so a test arranges the next answer, triggers an action
 * or advances time, waits for a running total of replies and then reads the published state.
 * Control comes in two forms: approval for one event, and a remembered school approval in the
 * credential store, restored after a game has loaded. Tests that change how the lifecycle is built
 * call SetUp again before loading a game.
 */
#include "model/OperatorNotices.hpp"
#include "model/YouTubeLifecycle.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "OrganizationDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OutputControl.hpp"
#include "model/YouTubeControl.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/YouTubeControlStandIn.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/Task.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::StandInReply;
using peers::StandInRequest;
using Kind = QuelvoOrganizationBinding::Kind;

const std::string route = std::string(peers::YouTubeControlStandIn::endpointPath) + "/";
const std::string event = "dQw4w9WgXcQ";
// Labels show its first eight digits in upper case, so this request appears as 3F2A9C1E in the
// texts expected below.
const std::string requestID = "3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c";
const std::string deviceToken = "qod_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";

std::string teamPage() {
    return peers::YouTubeControlStandIn::teamApprovalPage("request=" + requestID);
}

std::string schoolPage(const Uuid& school) {
    return peers::YouTubeControlStandIn::schoolApprovalPage(school, requestID);
}

// The lifecycle finds the event through the session's watch page, so a session needs a YouTube
// address with an event in it before control can work. The two session helpers below both end
// here.
GameSession withWatchPage(GameSession session) {
    session.watchURL = *Url::parse("https://www.youtube.com/watch?v=" + event);
    return session;
}

// A rehearsal is recognised by its game id together with the absence of a sports record. Dropping
// the record is therefore essential: the table in ControlAppliesToSchoolGamesAndTheRehearsalOnly
// expects no support for the same id with a record left in place.
GameSession rehearsalSession() {
    GameSession session = sessionOf();
    session.game.id = youtube::rehearsalGameID;
    session.sports.reset();
    return withWatchPage(session);
}

// The default school is the one whose approval a laptop can remember. Tests pass another id to get
// a school that supports ending but asks for approval per event.
GameSession schoolSession(const Uuid& school = youtube::durableSchoolID) {
    GameSession session = sessionOf();
    session.sports->schoolId = school;
    return withWatchPage(session);
}

// Gives an approved, unlisted event that is receiving video. Keys in changes replace the defaults
// or add to them, so {"ingest", "inactive"} yields the same event without video.
json rehearsalState(const std::string& state, json changes = json::object()) {
    json body = {{"approved", true},      {"eventId", event},   {"state", state},
                 {"privacy", "unlisted"}, {"ingest", "active"}, {"autoStart", false},
                 {"autoStop", false}};
    body.update(changes);
    return body;
}

// Unlike the rehearsal body, this one has no ingest or autoStart key. A row that needs incoming
// video or auto-start must add them through changes.
json schoolState(const std::string& state, json changes = json::object()) {
    json body = {{"approved", true},         {"eventId", event},   {"state", state},
                 {"privacy", "public"},      {"channelId", "UC1"}, {"streamId", "S1"},
                 {"allowedActions", {"end"}}};
    body.update(changes);
    return body;
}

// Goes through JSON text and the decoder instead of filling in fields, so a key left out of the
// body, such as state or ingest, is also absent for the decoder. The second argument is 65536.
YouTubeControlState stateOf(const json& body) {
    return decodeJson<YouTubeControlState>(body.dump(), 1 << 16);
}

// Owns everything one lifecycle needs: the model harness, the test server, the transport, the
// credential store and, when asked for, a second server for school approvals. Helpers read through
// to the model, so they reach whatever lifecycle SetUp last installed there.
class YouTubeLifecycleTest : public peers::SecretStoreTest {
  protected:
    // Builds the lifecycle from the members as they are now. durableEnding and
    // organizationTransport are read here and have no effect if changed later, so a test that
    // changes one calls SetUp again, which replaces the lifecycle and hands the new one to the
    // harness.
    void SetUp() override {
        YouTubeControlClient::Connection connection =
            YouTubeControlClient::connection(transport, h.main, *Url::parse(endpoint.base()));
        // A copy of the original transport is kept because the next statement overwrites the
        // member. The wrapper calls that copy and adds the counting; capturing the connection's
        // own member would make it call itself.
        YouTubeControlClient::Transport send = connection.transport;
        connection.transport = [send, this](HttpsRequest request) {
            return counted(send(std::move(request)), replies);
        };
        lifecycle = std::make_shared<YouTubeLifecycle>(YouTubeLifecycle::Dependencies{
            h.main, h.urls, connection, storage,
            YouTubeLifecycle::approvalModelsOver(
                organizationTransport
                    ? organizationTransport
                    : QuelvoOrganizationClient::defaultTransport(transport, h.main),
                *storage, *h.wallClock),
            durableEnding, "Gym Laptop"});
        h.youtubeControl = lifecycle;
    }

    // Sends what is meant for the durable server to `organization` and hands the reply back
    // as if from the durable server.
    static Task<HttpsReply> viaOrganizationStandIn(HttpsTransport& transport, Executor& main,
                                                   std::string origin, HttpsRequest request) {
        // The requested address must begin with the durable server's address. That prefix is cut
        // off by length and the test server's origin is put in front, so the path and query stay
        // the same. The asked address is kept to be written into the reply afterwards.
        const std::string asked = request.url;
        request.url = origin + asked.substr(youtube::durableServer.size());
        // The request is moved into the transfer, which is why its original address had to be
        // saved first. The transfer uses the organization client's own time and size limits.
        Task<HttpsReply> sent = BoundedHTTPTransfer::send(transport, main, std::move(request),
                                                          QuelvoOrganizationClient::transferTimeout,
                                                          QuelvoOrganizationClient::transferLimit);
        HttpsReply reply = co_await std::move(sent);
        reply.url = asked;
        co_return reply;
    }
    // Starts the second server with a transport that trusts its certificate, routes the approval
    // models there and rebuilds the lifecycle. Call it first in a test, before a game is loaded.
    // Exchanges sent this way bypass the counting wrapper, so awaitReplies does not see them.
    void withOrganizationStandIn() {
        organization.emplace();
        organizationTransfers.emplace(
            HttpsTransport::Configuration{organization->caCertificatePath()});
        // This lambda is no coroutine itself: it passes all that is needed as arguments, and the
        // origin and request are taken by value, so the suspended task does not depend on the
        // lambda's captures.
        organizationTransport = [this](HttpsRequest request) {
            return viaOrganizationStandIn(*organizationTransfers, h.main, organization->origin(),
                                          std::move(request));
        };
        SetUp();
    }

    // Counts every exchange once it ended, however it ended.
    static Task<HttpsReply> counted(Task<HttpsReply> sent, std::atomic<int>& replies) {
        // The outcome is stored so that one increment serves success, failure and cancellation
        // alike. A cancelled check therefore counts too, which AResetCancelsTheCheckInFlight
        // depends on. The count rises before the result is passed on to the client.
        std::exception_ptr failure;
        std::optional<HttpsReply> reply;
        try {
            reply = co_await std::move(sent);
        } catch (...) {
            failure = std::current_exception();
        }
        ++replies;
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*reply);
    }

    BroadcastState& broadcast() { return h.model().broadcast(); }

    OperatorNotices& notices() { return h.model().notices(); }
    OutputControl& output() { return h.model().output(); }
    YouTubeControl& control() { return h.model().youtube(); }
    // Puts the session into the broadcast state without a loading phase. That alone does not
    // restore a remembered approval; finishLoading supplies the step that does.
    void load(const GameSession& session) { broadcast().loadGame(session); }
    // Runs the main executor until the `count`th exchange has come back.
    bool awaitReplies(int count) {
        // The count is a total since the fixture was made, not a number of further replies. After
        // requestRehearsalControl it stands at 2, so the next exchange is awaited with 3.
        return h.main.runUntil([&] { return replies.load() >= count; }, 30s);
    }
    std::size_t requestsTo(const std::string& path) const { return endpoint.requestsTo(path); }
    // Reports that video is being sent, which canStartYouTube requires besides an approved, fresh
    // and ready state.
    void sending() {
        PublisherStatus status;
        status.state = "sending";
        h.reportPublisher(status);
    }
    // The rehearsal under per-event control, its approval shown and the first check answered.
    void requestRehearsalControl(const json& first = json{{"approved", false}}) {
        // The session and both answers must be in place before the request, because the approval
        // is followed at once by a status check. Those are the two replies awaited here: one to
        // the approval request, one to the first check. Callers continue counting from 3.
        load(rehearsalSession());
        endpoint.approvalPage(requestID, teamPage());
        endpoint.set(first);
        lifecycle->requestYouTubeControl();
        ASSERT_TRUE(awaitReplies(2));
        h.main.runUntilIdle();
    }
    // Writes a school approval to the store through the vault, bound to the durable server and the
    // given school. The capabilities decide whether it is of use: without youtubeEnd nothing is
    // restored from it.
    void saveRemembered(std::vector<QuelvoOrganizationCapability> capabilities,
                        const Uuid& school = youtube::durableSchoolID) {
        QuelvoOrganizationVault(*storage).save(QuelvoOrganizationCredential::make(
            *Url::parse(youtube::durableServer), {Kind::schools, school}, Uuid::random(),
            std::move(capabilities), Secret(deviceToken)));
    }
    // Passing through true makes the second call a real change from loading to loaded. It is at
    // this point that the lifecycle looks for a remembered approval, so a session must have been
    // loaded before.
    void finishLoading() {
        h.model().loading().setGameLoading(true);
        h.model().loading().setGameLoading(false);
    }

    // Exchanges that ended, counted as late as the model's executor runs.
    std::atomic<int> replies{0};
    // The model's harness next: its executor outlives the transport, whose transfers end on
    // it, and the transport outlives nothing that sends through it.
    ModelHarness h;
    peers::YouTubeControlStandIn endpoint;
    HttpsTransport transport{HttpsTransport::Configuration{endpoint.http().caCertificatePath()}};
    std::shared_ptr<const RelayCredentialStorage> storage =
        std::make_shared<KeychainRelayCredentialStorage>(serviceName("youtube"));
    bool durableEnding = true;
    // Where the organization models of school approvals send; the durable server's own
    // address when unset.
    QuelvoOrganizationTransport organizationTransport;
    // The transfers are declared after the server they talk to, so they are destroyed before it.
    std::optional<HttpsStandIn> organization;
    std::optional<HttpsTransport> organizationTransfers;
    std::shared_ptr<YouTubeLifecycle> lifecycle;
};

// With no game loaded and nothing asked, all flags are down and the texts fall back to the manual
// ending and to approval being required.
TEST_F(YouTubeLifecycleTest, ANewModelHoldsNoControl) {
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_FALSE(lifecycle->youtubeApproval().get());
    EXPECT_FALSE(control().youtubeState().get());
    EXPECT_FALSE(control().youtubeBusy().get());
    EXPECT_FALSE(control().youtubeEndConfirmed().get());
    EXPECT_FALSE(control().manualYouTubeEndingAccepted().get());
    EXPECT_FALSE(lifecycle->supportsYouTubeControl());
    EXPECT_FALSE(lifecycle->schoolYouTubeEndControl());
    EXPECT_EQ(lifecycle->endingMethodLabel(), "YouTube ending: Manual");
    EXPECT_EQ(lifecycle->endingMethodDetail(),
              "End the event in YouTube Studio after the game. Stopping sending alone does not "
              "end YouTube.");
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Authorize YouTube\u2026");
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Approval required");
}

// Shows which sessions allow which kind of control, with no client present. A school id in the
// sports record is needed for school ending, and an NFHS destination turns everything off even for
// the durable school. The verified column is false for schools here, although a school with a
// restored approval does use the verified lifecycle, as
// ARememberedApprovalIsRestoredWhenItsSchoolGameLoads expects.
TEST_F(YouTubeLifecycleTest, ControlAppliesToSchoolGamesAndTheRehearsalOnly) {
    GameSession noSchool = schoolSession();
    noSchool.sports->schoolId.reset();
    GameSession rehearsalWithRecord = noSchool;
    rehearsalWithRecord.game.id = youtube::rehearsalGameID;
    GameSession nfhs = schoolSession();
    nfhs.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    struct Row {
        const char* label;
        std::optional<GameSession> session;
        bool supports, schoolEnds, verified, durable;
    };
    const std::vector<Row> rows = {
        {"no session", std::nullopt, false, false, false, false},
        {"rehearsal", rehearsalSession(), true, false, true, false},
        {"sports record without a school", noSchool, false, false, false, false},
        {"rehearsal id with a sports record", rehearsalWithRecord, false, false, false, false},
        {"durable school", schoolSession(), true, true, false, true},
        {"other school", schoolSession(*Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")), true,
         true, false, false},
        {"school game to NFHS", nfhs, false, false, false, false},
    };
    for (const Row& row : rows) {
        if (row.session) {
            broadcast().loadGame(*row.session);
        } else {
            // Clears the session instead of loading one, so a row without a session does not see
            // the game of a row before it.
            broadcast().forgetGame();
        }
        EXPECT_EQ(lifecycle->supportsYouTubeControl(), row.supports) << row.label;
        EXPECT_EQ(lifecycle->schoolYouTubeEndControl(), row.schoolEnds) << row.label;
        EXPECT_EQ(control().usesVerifiedYouTubeLifecycle(), row.verified) << row.label;
        EXPECT_EQ(lifecycle->durableYouTubeEndingAvailable(), row.durable) << row.label;
    }
}

// Uses the very session that supports ending in the table above, so the changed results come from
// the relay test mode alone.
TEST_F(YouTubeLifecycleTest, TheRelayTestSupportsNothing) {
    h.relayTestMode = true;
    load(schoolSession());
    EXPECT_FALSE(lifecycle->supportsYouTubeControl());
    EXPECT_FALSE(lifecycle->schoolYouTubeEndControl());
    EXPECT_EQ(lifecycle->endingMethodLabel(), "End in cloud console");
    EXPECT_EQ(lifecycle->endingMethodDetail(),
              "End the event in YouTube Studio after the game. Stopping sending alone does not "
              "end YouTube.");
}

// Follows one event through eight replies: the approval request, a pending check, the check at 2
// s, the one 15 s later, the start, another check, the end and a last check. Status requests make
// up five of them. Time is advanced to one millisecond short of a poll and then over it, so both
// the interval and the absence of an early check are tested.
TEST_F(YouTubeLifecycleTest, AWholeEventUnderPerEventControlPollsOnVirtualTime) {
    requestRehearsalControl();
    EXPECT_EQ(h.urls->opened, std::vector<std::string>{teamPage()});
    ASSERT_TRUE(lifecycle->youtubeApproval().get());
    EXPECT_EQ(lifecycle->youtubeLabel(), "Approve request 3F2A9C1E in Teams");
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Open approval page\u2026");
    EXPECT_EQ(requestsTo("status"), 1u);
    EXPECT_FALSE(control().youtubeBusy().get());

    // Pending: every 2 s.
    h.main.advance(1999ms);
    EXPECT_EQ(requestsTo("status"), 1u);
    // The new answer must be set before the last millisecond, since that step sends the check
    // which fetches it.
    endpoint.set(rehearsalState("ready"));
    h.main.advance(1ms);
    ASSERT_TRUE(awaitReplies(3));
    EXPECT_FALSE(lifecycle->youtubeApproval().get());
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Receiving video \u2014 ready to start");
    EXPECT_EQ(lifecycle->endingMethodLabel(), "YouTube ending: In Quelvo");

    // Approved: every 15 s.
    h.main.advance(14999ms);
    EXPECT_EQ(requestsTo("status"), 2u);
    h.main.advance(1ms);
    ASSERT_TRUE(awaitReplies(4));
    EXPECT_EQ(requestsTo("status"), 3u);

    EXPECT_FALSE(control().canStartYouTube()) << "nothing is being sent yet";
    sending();
    ASSERT_TRUE(control().canStartYouTube());
    endpoint.transitionTo(rehearsalState("live"));
    // True asks for a start and false for an end; the body sent for this call carries the action
    // "start". The busy flag rises within the call, before any reply.
    lifecycle->transitionYouTube(true);
    EXPECT_TRUE(control().youtubeBusy().get());
    ASSERT_TRUE(awaitReplies(5));
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::liveText);
    EXPECT_FALSE(control().youtubeBusy().get());
    EXPECT_TRUE(output().broadcastWasStarted().get());
    const auto liveAt = control().youtubeLiveAt().get();
    ASSERT_TRUE(liveAt);
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Live confirmed");
    const auto start = json::parse(endpoint.received("transition").at(0).body);
    EXPECT_EQ(start["action"], "start");

    // Moves the wall clock so that a live time taken again at the next check would differ from the
    // first. Without this step the comparison could pass by accident.
    h.wallClock->set(h.wallClock->now() + 5s);
    h.main.advance(15s);
    ASSERT_TRUE(awaitReplies(6));
    EXPECT_EQ(control().youtubeLiveAt().get(), liveAt) << "the first live time stays";

    ASSERT_TRUE(control().canEndYouTube());
    endpoint.transitionTo(rehearsalState("complete"));
    lifecycle->transitionYouTube(false);
    ASSERT_TRUE(awaitReplies(7));
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::endedText);
    EXPECT_TRUE(control().youtubeEndConfirmed().get());
    // The confirmed end also stops sending, seen as the last call the publisher received.
    EXPECT_EQ(h.publisher->calls.back(), "stop");
    EXPECT_EQ(lifecycle->endingMethodLabel(), "YouTube ended \u00B7 verified");

    // The poll's next check sees "complete" and ends it.
    h.main.advance(15s);
    ASSERT_TRUE(awaitReplies(8));
    h.main.runUntilIdle();
    EXPECT_FALSE(lifecycle->polling());
    // Four further poll intervals pass without a check, so the total stays at 5. An event that
    // ended in the normal way is not revoked either.
    h.main.advance(60s);
    EXPECT_EQ(requestsTo("status"), 5u);
    EXPECT_EQ(requestsTo("revoke"), 0u);
}

// A check is held at the server while a start overtakes it. The check is the third request to
// arrive, but the start's reply is the third to come back and the check's the fourth. If the late
// answer were accepted, the state would fall from live back to ready.
TEST_F(YouTubeLifecycleTest, ATransitionBeatsACheckInFlight) {
    requestRehearsalControl(rehearsalState("ready"));
    sending();
    endpoint.hold("status");
    h.main.advance(15s);
    // Waits for requests that have arrived, not for replies: the held check cannot raise the reply
    // count, which still stands at 2.
    ASSERT_TRUE(endpoint.http().waitForRequests(3, 30s));
    EXPECT_TRUE(control().youtubeStatusChecking().get());

    endpoint.transitionTo(rehearsalState("live"));
    lifecycle->transitionYouTube(true);
    // Starting the action gives up the running check at once, before the held reply exists.
    EXPECT_FALSE(control().youtubeStatusChecking().get());
    ASSERT_TRUE(awaitReplies(3));
    ASSERT_TRUE(control().youtubeState().get()->isLive());

    // The check answers with the state from before the start: it is dropped.
    endpoint.release();
    ASSERT_TRUE(awaitReplies(4));
    h.main.runUntilIdle();
    EXPECT_TRUE(control().youtubeState().get()->isLive());
    EXPECT_FALSE(control().youtubeStatusChecking().get());
}

TEST_F(YouTubeLifecycleTest, NoCheckRunsWhileAnActionIsInFlight) {
    requestRehearsalControl(rehearsalState("ready"));
    sending();
    endpoint.hold("transition");
    endpoint.transitionTo(rehearsalState("live"));
    lifecycle->transitionYouTube(true);
    h.main.runUntilIdle();
    ASSERT_TRUE(endpoint.http().waitForRequests(3, 30s));
    // Three poll intervals pass while the start is held, and none of them sends a check. The
    // explicit request below is turned away as well, so the total stays at the 1 from the
    // approval.
    h.main.advance(45s);
    EXPECT_EQ(requestsTo("status"), 1u);
    lifecycle->checkYouTubeStatus();
    h.main.runUntilIdle();
    EXPECT_EQ(requestsTo("status"), 1u);
    endpoint.release();
    ASSERT_TRUE(awaitReplies(3));
}

// The allowed action is judged again when it is carried out, not just when the button was offered.
// Ending an event that is merely ready is refused, and so is starting one whose state has become
// too old; both give the same notice and send no transition.
TEST_F(YouTubeLifecycleTest, TheGatesRefuseAStaleOrChangedState) {
    requestRehearsalControl(rehearsalState("ready"));
    sending();
    lifecycle->transitionYouTube(false);
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::changedWhileConfirmingText);
    // The poll's check 15 s later keeps it fresh; without a client, time alone ages it.
    lifecycle->resetYouTubeControl();
    control().acceptYouTubeState(stateOf(rehearsalState("ready")));
    // Freshness lasts less than 30 s: at 29,999 ms the start is still allowed, and one millisecond
    // later it is not, though nothing else has changed.
    h.main.advance(29'999ms);
    EXPECT_TRUE(control().canStartYouTube());
    h.main.advance(1ms);
    EXPECT_FALSE(control().canStartYouTube());
    lifecycle->transitionYouTube(true);
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::changedWhileConfirmingText);
    EXPECT_EQ(requestsTo("transition"), 0u);
}

// The wall clock is put back an hour and then forward two, yet expiry depends solely on the
// executor's time: 29,900 ms is fresh, and another 100 ms makes 30 s and ends it. One change of
// youtubeCheckedAt announces this, so views need no timer of their own.
TEST_F(YouTubeLifecycleTest, FreshnessEndsOnTheMonotonicClockAndIsAnnounced) {
    load(rehearsalSession());
    control().acceptYouTubeState(stateOf(rehearsalState("live")));
    int changes = 0;
    control().youtubeCheckedAt().changed().connect([&] { ++changes; });
    h.wallClock->set(h.wallClock->now() - 1h);
    h.main.advance(29'900ms);
    EXPECT_TRUE(control().youtubeFresh());
    EXPECT_EQ(changes, 0);
    h.wallClock->set(h.wallClock->now() + 2h);
    h.main.advance(100ms);
    EXPECT_FALSE(control().youtubeFresh());
    EXPECT_EQ(changes, 1) << "the views hear of it when it expires";
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Status unknown \u2014 Check Status");
    EXPECT_EQ(lifecycle->endingMethodLabel(), "YouTube ending: Check status");
    EXPECT_FALSE(control().canEndYouTube());
}

// The reset comes after the server has received the approval request but before its reply. The
// approval that then arrives belongs to nobody, so it is revoked, and it must not open a page,
// create a client or begin checks.
TEST_F(YouTubeLifecycleTest, AResetWhileAskingRevokesTheLateApproval) {
    load(rehearsalSession());
    endpoint.approvalPage(requestID, teamPage());
    endpoint.hold("requests");
    lifecycle->requestYouTubeControl();
    h.main.runUntilIdle();
    ASSERT_TRUE(endpoint.http().waitForRequests(1, 30s));
    // The reset clears the busy flag itself; it does not wait for the held reply.
    lifecycle->resetYouTubeControl();
    EXPECT_FALSE(control().youtubeBusy().get());
    endpoint.release();
    ASSERT_TRUE(h.main.runUntil([&] { return requestsTo("revoke") == 1; }, 30s));
    h.main.runUntilIdle();
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_FALSE(lifecycle->youtubeApproval().get());
    EXPECT_FALSE(notices().of(NoticeSource::youtube));
    EXPECT_TRUE(h.urls->opened.empty());
    EXPECT_EQ(requestsTo("status"), 0u);
}

// The first check already reports the event as complete. Resetting gives the approval back and
// clears the state, but the confirmed end is a fact about the broadcast and survives.
// EachRow-style tests that need it gone must call forgetEnd.
TEST_F(YouTubeLifecycleTest, ResetsRevokeAndKeepTheConfirmedEnd) {
    requestRehearsalControl(rehearsalState("complete"));
    EXPECT_TRUE(control().youtubeEndConfirmed().get());
    EXPECT_TRUE(h.publisher->calls.empty()) << "an idle publisher is not stopped";
    lifecycle->resetYouTubeControl();
    ASSERT_TRUE(h.main.runUntil([&] { return requestsTo("revoke") == 1; }, 30s));
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_FALSE(control().youtubeState().get());
    EXPECT_TRUE(control().youtubeEndConfirmed().get());
}

// A 401 means the service has already withdrawn the approval, so the client is dropped and there
// is nothing to revoke. Polling ends with it: the two checks are the first one and the refused
// one, and 60 s add no more. As this approval was for one event, the mark for a denied remembered
// approval stays down.
TEST_F(YouTubeLifecycleTest, ALostApprovalDropsControlWithoutARevoke) {
    requestRehearsalControl(rehearsalState("ready"));
    endpoint.set(json{{"error", "Approval withdrawn."}}, 401);
    h.main.advance(15s);
    ASSERT_TRUE(awaitReplies(3));
    EXPECT_EQ(notices().of(NoticeSource::youtube), "Approval withdrawn.");
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_FALSE(control().youtubeState().get());
    EXPECT_FALSE(control().youtubeCheckedAt().get());
    EXPECT_FALSE(lifecycle->youtubeRememberedAccessDenied());
    h.main.runUntilIdle();
    EXPECT_FALSE(lifecycle->polling());
    h.main.advance(60s);
    EXPECT_EQ(requestsTo("status"), 2u);
    EXPECT_EQ(requestsTo("revoke"), 0u);
}

// A failing service is different from a lost approval: after a 500 the client stays and the
// polling goes on, but the check time is cleared so that no action relies on the old state. The
// texts of successive failures are collected in order, and one approved answer clears them all.
TEST_F(YouTubeLifecycleTest, FailedChecksAreWithdrawnByTheNextApprovedState) {
    requestRehearsalControl(rehearsalState("ready"));
    endpoint.set(json{{"error", "Service busy."}}, 500);
    h.main.advance(15s);
    ASSERT_TRUE(awaitReplies(3));
    EXPECT_EQ(notices().of(NoticeSource::youtube), "Service busy.");
    EXPECT_FALSE(control().youtubeCheckedAt().get()) << "stale after a failure";
    EXPECT_FALSE(control().youtubeFresh());
    EXPECT_TRUE(lifecycle->hasClient());
    // Plants the first failure among the messages the operator has dismissed. The approved state
    // further down must remove it from there too, not merely withdraw the current notice.
    setForTest(h.model().messages().dismissedOperatorMessages(),
               {OperatorMessage{"Service busy.", OperatorMessage::Severity::warning, false}});

    // The approval has the wrong type, a string instead of a boolean, so the answer is unusable
    // although the exchange itself succeeded.
    endpoint.set(json{{"approved", "yes"}});
    h.main.advance(15s);
    ASSERT_TRUE(awaitReplies(4));
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::notConfirmedText);
    EXPECT_EQ(lifecycle->youtubeStatusNotices(),
              (std::vector<std::string>{"Service busy.", YouTubeLifecycle::notConfirmedText}));

    endpoint.set(rehearsalState("ready"));
    h.main.advance(15s);
    ASSERT_TRUE(awaitReplies(5));
    EXPECT_FALSE(notices().of(NoticeSource::youtube));
    EXPECT_TRUE(h.model().messages().dismissedOperatorMessages()->empty());
    EXPECT_TRUE(lifecycle->youtubeStatusNotices().empty());
}

// Three failures of the request itself. A 409 passes the service's own text on, a 403 is replaced
// by the fixed text even though its body has one, and a successful reply is refused when its page
// belongs to a school while the session is a rehearsal. In all three no page opens, no client
// remains and no check follows, so each attempt adds one reply.
TEST_F(YouTubeLifecycleTest, AFailedApprovalRequestShowsItsTextOrTheFixedOne) {
    struct Case {
        const char* label;
        StandInReply reply;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"refused", StandInReply::json(R"({"error": "Event is not assigned."})", 409),
         "Event is not assigned."},
        {"approval gone", StandInReply::json(R"({"error": "No."})", 403),
         YouTubeLifecycle::approvalCouldNotStartText},
        {"page elsewhere",
         StandInReply::json(
             json{{"requestId", requestID}, {"approvalURL", schoolPage(youtube::durableSchoolID)}}
                 .dump()),
         YouTubeControlClient::unexpectedDestinationText},
    };
    load(rehearsalSession());
    int expectedReplies = 0;
    for (const Case& c : cases) {
        // Replaces the server's answer for approval requests, so the same route gives a new result
        // in each pass.
        endpoint.http().on("POST", route + "requests", c.reply);
        lifecycle->requestYouTubeControl();
        ASSERT_TRUE(awaitReplies(++expectedReplies)) << c.label;
        h.main.runUntilIdle();
        EXPECT_EQ(notices().of(NoticeSource::youtube), c.notice) << c.label;
        EXPECT_FALSE(control().youtubeBusy().get()) << c.label;
        EXPECT_FALSE(lifecycle->hasClient()) << c.label;
    }
    EXPECT_TRUE(h.urls->opened.empty());
}

// The operator's choice to end by hand was made under a certain approval, so a change of approval
// in either direction discards it. Among the rows it survives where the event was and stays
// unapproved, including when there was no state before.
TEST_F(YouTubeLifecycleTest, AnApprovalArrivingOrGoingVoidsTheManualEndingChoice) {
    load(schoolSession(*Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")));
    const YouTubeControlState pending{};
    const YouTubeControlState approved = stateOf(schoolState("ready"));
    struct Row {
        const char* label;
        std::optional<YouTubeControlState> before;
        YouTubeControlState next;
        bool keeps;
    };
    const std::vector<Row> rows = {
        {"unapproved after none", std::nullopt, pending, true},
        {"unapproved after unapproved", pending, pending, true},
        {"approved arrives", pending, approved, false},
        {"approval withdrawn", approved, pending, false},
    };
    for (const Row& row : rows) {
        // The state before and the choice are set directly, without acceptYouTubeState, so the one
        // accepted state under test is the only thing that can change the choice.
        setForTest(control().youtubeState(), row.before);
        setForTest(control().manualYouTubeEndingAccepted(), true);
        control().acceptYouTubeState(row.next);
        EXPECT_EQ(control().manualYouTubeEndingAccepted().get(), row.keeps) << row.label;
    }
}

// Approval is looked at before the event's state: the unapproved row says "live" and still asks
// for approval. With video coming in, the wording depends on who starts the event: auto-start,
// YouTube Studio for a school, or this program for the rehearsal. Missing state and ingest count
// as waiting for video.
TEST_F(YouTubeLifecycleTest, TheStatusLineFollowsItsTable) {
    const Uuid handSchool = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
    struct Row {
        const char* label;
        GameSession session;
        std::optional<json> state;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"no state", rehearsalSession(), std::nullopt, "YouTube \u00B7 Approval required"},
        {"not approved", rehearsalSession(), json{{"approved", false}, {"state", "live"}},
         "YouTube \u00B7 Approval required"},
        {"live", rehearsalSession(), rehearsalState("live"), "YouTube \u00B7 Live confirmed"},
        {"complete", rehearsalSession(), rehearsalState("complete"),
         "YouTube \u00B7 Ended confirmed"},
        {"starting", rehearsalSession(), rehearsalState("liveStarting"),
         "YouTube \u00B7 Starting \u2014 waiting for confirmation"},
        {"preparing", rehearsalSession(), rehearsalState("testStarting"),
         "YouTube \u00B7 Preparing preview \u2014 please wait"},
        {"school, auto-start", schoolSession(handSchool),
         schoolState("ready", {{"ingest", "active"}, {"autoStart", true}}),
         "YouTube \u00B7 Receiving video \u2014 waiting for auto-start"},
        {"school, receiving", schoolSession(handSchool),
         schoolState("ready", {{"ingest", "active"}}),
         "YouTube \u00B7 Receiving video \u2014 start in YouTube Studio"},
        {"rehearsal, receiving", rehearsalSession(), rehearsalState("ready"),
         "YouTube \u00B7 Receiving video \u2014 ready to start"},
        {"no video", rehearsalSession(), rehearsalState("ready", {{"ingest", "inactive"}}),
         "YouTube \u00B7 Waiting for video"},
        {"no state text or ingest", rehearsalSession(),
         json{{"approved", true}, {"eventId", event}}, "YouTube \u00B7 Waiting for video"},
    };
    for (const Row& row : rows) {
        // Drops the state of the previous row, as a row without its own state must be read with
        // none.
        lifecycle->resetYouTubeControl();
        load(row.session);
        if (row.state) control().acceptYouTubeState(stateOf(*row.state));
        EXPECT_EQ(lifecycle->youtubeLabel(), row.text) << row.label;
    }
    // Busy outranks everything else: the session and approved state of the last row are still
    // there, and the label changes all the same.
    setForTest(lifecycle->busy(), true);
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Checking\u2026");
}

// The status check is held so that the label can be read between the two replies: checking until
// the approval request is answered, then the request's short number. Opening the approval again
// reuses the known page, which is why the same address is recorded twice without a new request.
TEST_F(YouTubeLifecycleTest, APendingSchoolRequestNamesTheAdministrationAndBusyWins) {
    const Uuid handSchool = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
    load(schoolSession(handSchool));
    endpoint.approvalPage(requestID, schoolPage(handSchool));
    endpoint.hold("status");
    lifecycle->requestYouTubeControl();
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Checking\u2026");
    ASSERT_TRUE(awaitReplies(1));
    EXPECT_EQ(lifecycle->youtubeLabel(), "Approve request 3F2A9C1E in Keldmoor");
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Open approval page\u2026");
    lifecycle->openYouTubeApproval();
    EXPECT_EQ(h.urls->opened,
              (std::vector<std::string>{schoolPage(handSchool), schoolPage(handSchool)}));
    endpoint.release();
    ASSERT_TRUE(awaitReplies(2));
}

// The label and the detail have separate tables. An NFHS destination decides both, even for the
// durable school. A recorded end reads as verified when an approved complete state backs it, and
// as confirmed by the operator when there is no state.
TEST_F(YouTubeLifecycleTest, TheEndingMethodFollowsItsTables) {
    GameSession nfhs = schoolSession();
    nfhs.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    const Uuid handSchool = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
    struct Row {
        const char* label;
        GameSession session;
        std::optional<json> state;
        bool ended;
        std::string method;
        std::string detailStart;
    };
    const std::vector<Row> rows = {
        {"NFHS ended", nfhs, std::nullopt, true, "Ended \u00B7 operator confirmed",
         "Stop sending, then complete this event in NFHS Console."},
        {"NFHS", nfhs, std::nullopt, false, "NFHS ending: Manual", "Stop sending, then"},
        {"verified end", rehearsalSession(), rehearsalState("complete"), true,
         "YouTube ended \u00B7 verified", "Quelvo has approval to end this YouTube event."},
        {"operator's end", rehearsalSession(), std::nullopt, true,
         "Ended \u00B7 operator confirmed", "End the event in YouTube Studio"},
        {"approved", rehearsalSession(), rehearsalState("live"), false, "YouTube ending: In Quelvo",
         "Quelvo has approval to end this YouTube event."},
        {"durable school without approval", schoolSession(), std::nullopt, false,
         "YouTube ending: Manual", "Approve this laptop once in Keldmoor"},
        {"school that ends by hand", schoolSession(handSchool), std::nullopt, false,
         "YouTube ending: Manual", "Connect YouTube ending and approve this computer"},
        {"unapproved state", rehearsalSession(), json{{"approved", false}}, false,
         "YouTube ending: Manual", "End the event in YouTube Studio"},
    };
    for (const Row& row : rows) {
        lifecycle->resetYouTubeControl();
        load(row.session);
        if (row.ended) {
            control().confirmEnded();
        } else {
            // resetYouTubeControl keeps a confirmed end, so it must be cleared explicitly.
            // Otherwise the "NFHS" row would still read as ended because of the row before it.
            control().forgetEnd();
        }
        if (row.state) control().acceptYouTubeState(stateOf(*row.state));
        EXPECT_EQ(lifecycle->endingMethodLabel(), row.method) << row.label;
        // rfind with position 0 can match at the very beginning alone, so this compares the start
        // of the detail and leaves the rest of the text free.
        EXPECT_EQ(lifecycle->endingMethodDetail().rfind(row.detailStart, 0), 0u)
            << row.label << ": " << lifecycle->endingMethodDetail();
    }
}

// The stored approval replaces the approval page altogether: no sheet opens, no per-event request
// is sent, and the first check goes to device/status with the stored token. A later 403 is
// remembered as a denial, so that another load does not bring the refused approval back.
TEST_F(YouTubeLifecycleTest, ARememberedApprovalIsRestoredWhenItsSchoolGameLoads) {
    saveRemembered(
        {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::youtubeEnd});
    endpoint.set(schoolState("ready"));
    load(schoolSession());
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Approve laptop\u2026");
    finishLoading();
    ASSERT_TRUE(lifecycle->hasClient());
    EXPECT_TRUE(lifecycle->youtubeClient()->isDurable());
    EXPECT_EQ(lifecycle->youtubeRememberedSchoolID().get(), youtube::durableSchoolID);
    EXPECT_FALSE(h.window.showYouTubeLaptopApproval.get());
    ASSERT_TRUE(awaitReplies(1));
    EXPECT_EQ(requestsTo("device/status"), 1u);
    EXPECT_EQ(endpoint.received("device/status").at(0).headers.find("Authorization"),
              "Bearer " + deviceToken);
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Reconnect\u2026");
    EXPECT_EQ(lifecycle->endingMethodDetail().rfind("This computer is approved for this school", 0),
              0u);
    EXPECT_TRUE(control().usesVerifiedYouTubeLifecycle());

    // Asking again while the client exists just checks once.
    lifecycle->requestYouTubeControl();
    // The client already exists, so the request turns into the second device check, and still no
    // approval is requested.
    ASSERT_TRUE(awaitReplies(2));
    EXPECT_EQ(requestsTo("device/status"), 2u);
    EXPECT_EQ(requestsTo("requests"), 0u);

    // The service refuses the remembered approval: it is not restored until a reset.
    endpoint.set(json{{"error", "Removed in Keldmoor."}}, 403);
    lifecycle->checkYouTubeStatus();
    ASSERT_TRUE(awaitReplies(3));
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_TRUE(lifecycle->youtubeRememberedAccessDenied());
    EXPECT_EQ(notices().of(NoticeSource::youtube), "Removed in Keldmoor.");
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Approve laptop\u2026");
    // Repeats the step that restored the client above. This time the denial holds it back,
    // although the session is unchanged.
    finishLoading();
    EXPECT_FALSE(lifecycle->hasClient());
}

// Two cases in which having nothing to restore is normal and gives no notice. The first approval
// lacks the ending capability; the second has it, but the watch page is not a YouTube event.
// Neither causes a single request to the server.
TEST_F(YouTubeLifecycleTest, NothingIsRestoredWithoutTheEndingCapabilityOrAnEvent) {
    saveRemembered({QuelvoOrganizationCapability::gamesRead});
    load(schoolSession());
    finishLoading();
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_FALSE(lifecycle->youtubeRememberedSchoolID().get());
    EXPECT_FALSE(notices().of(NoticeSource::youtube));

    saveRemembered({QuelvoOrganizationCapability::youtubeEnd});
    GameSession noEvent = schoolSession();
    noEvent.watchURL = *Url::parse("https://www.zorvanta.invalid/watch");
    load(noEvent);
    finishLoading();
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_FALSE(notices().of(NoticeSource::youtube));
    EXPECT_EQ(endpoint.http().requests().size(), 0u);
}

// Writes text that is no credential under the very key the vault uses for this school. An entry
// that exists but cannot be read must be reported, unlike an absent one, which stays silent.
TEST_F(YouTubeLifecycleTest, ADamagedRememberedApprovalIsReported) {
    const std::string key = QuelvoOrganizationVault::key(std::string(youtube::durableServer),
                                                         {Kind::schools, youtube::durableSchoolID});
    storage->write(key, "not a credential");
    load(schoolSession());
    finishLoading();
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_EQ(notices().of(NoticeSource::youtube), YouTubeLifecycle::restoreFailedText);
    EXPECT_EQ(lifecycle->youtubeStatusNotices(),
              std::vector<std::string>{YouTubeLifecycle::restoreFailedText});
}

// With the remembered ending switched off, a stored approval is ignored even though it has the
// needed capability. The same school then goes through the approval for one event, so two replies
// are expected, the request and its first check, and the resulting client is not durable.
TEST_F(YouTubeLifecycleTest, ABuildWithoutRememberedEndingAsksPerEvent) {
    durableEnding = false;
    SetUp();
    saveRemembered({QuelvoOrganizationCapability::youtubeEnd});
    load(schoolSession());
    finishLoading();
    EXPECT_FALSE(lifecycle->hasClient());
    EXPECT_EQ(lifecycle->youtubeConnectionTitle(), "Connect YouTube ending\u2026");
    endpoint.approvalPage(requestID, schoolPage(youtube::durableSchoolID));
    lifecycle->requestYouTubeControl();
    ASSERT_TRUE(awaitReplies(2));
    EXPECT_EQ(requestsTo("requests"), 1u);
    EXPECT_FALSE(lifecycle->youtubeClient()->isDurable());
}

// The production's own page is used when it lies on the NFHS console host; another address falls
// back to YouTube Studio. There the event's page is opened if the session has an event, and the
// front page if it has none or no game is loaded.
TEST_F(YouTubeLifecycleTest, TheProviderConsoleIsNFHSConsoleOnlyWithItsPage) {
    const std::string console =
        "https://" + StreamingEndpoints::standard().nfhsConsoleHost + "/productions/42";
    NFHSProduction production;
    production.consoleUrl = console;
    GameSession withConsole = schoolSession();
    withConsole.nfhs = production;
    GameSession withoutConsole = withConsole;
    withoutConsole.nfhs->consoleUrl = "http://elsewhere.invalid/";
    GameSession noEvent = schoolSession();
    noEvent.watchURL = *Url::parse("https://www.zorvanta.invalid/watch");
    struct Row {
        const char* label;
        std::optional<GameSession> session;
        std::string opened;
    };
    const std::vector<Row> rows = {
        {"NFHS console", withConsole, console},
        {"NFHS production without a console", withoutConsole,
         "https://studio.youtube.com/video/" + event + "/livestreaming"},
        {"YouTube event", schoolSession(),
         "https://studio.youtube.com/video/" + event + "/livestreaming"},
        {"no event", noEvent, "https://studio.youtube.com/"},
        {"no broadcast", std::nullopt, "https://studio.youtube.com/"},
    };
    for (const Row& row : rows) {
        if (row.session) {
            broadcast().loadGame(*row.session);
        } else {
            broadcast().forgetGame();
        }
        lifecycle->openProviderConsole();
        EXPECT_EQ(h.urls->opened.back(), row.opened) << row.label;
    }
}

// Takes the whole approval of a laptop: begin, claim, status and acknowledgement run against the
// organization's server, and afterwards the control client starts against the YouTube one. Both
// servers have a device/status route; the counts at the end concern the latter.
TEST_F(YouTubeLifecycleTest, ASchoolApprovesThisLaptopAndItsEndingIsRestored) {
    withOrganizationStandIn();
    const std::string prefix = "/functions/v1/quelvo-connections/";
    const json binding = toJson(QuelvoOrganizationBinding{Kind::schools, youtube::durableSchoolID});
    // Five minutes after the harness's wall clock, in milliseconds, so the ticket is still valid
    // while the test runs.
    const double expiresAt = millisecondsSince1970(h.wallClock->now()) + 300'000;
    // The school grants what was asked for.
    auto asked = std::make_shared<json>();
    // The handlers outlive this function's locals, as the server is a member of the fixture. They
    // therefore share ownership of the value and its lock, and the lock keeps begin's write apart
    // from the reads in the other handlers.
    auto askedLock = std::make_shared<std::mutex>();
    organization->on("POST", prefix + "pair/begin", [=](const StandInRequest& request) {
        std::lock_guard lock(*askedLock);
        *asked = json::parse(request.body)["capabilities"];
        return StandInReply::json(json{
            {"ticket", "qoat_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde"},
            {"code", "0123456789AB"},
            {"expiresAt", expiresAt},
            {"capabilities", *asked}}.dump());
    });
    organization->on("POST", prefix + "pair/claim", [=](const StandInRequest&) {
        std::lock_guard lock(*askedLock);
        return StandInReply::json(json{
            {"status", "approved"},
            {"token", deviceToken},
            {"deviceId", "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"},
            {"binding", binding},
            {"capabilities", *asked}}.dump());
    });
    organization->on("POST", prefix + "device/status", [=](const StandInRequest&) {
        std::lock_guard lock(*askedLock);
        return StandInReply::json(json{
            {"deviceId", "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"},
            {"binding", binding},
            {"capabilities", *asked},
            {"organization",
             "Northside High"}}.dump());
    });
    organization->on("POST", prefix + "device/acknowledge",
                     StandInReply::json(R"({"acknowledged":true})"));
    endpoint.set(schoolState("ready"));
    load(schoolSession());
    // Opened on purpose: the request must close the settings so that the approval sheet does not
    // compete with them.
    h.window.showBroadcastSettings.assign(true);

    lifecycle->requestYouTubeControl();
    ASSERT_TRUE(lifecycle->youtubeLaptopApproval().get());
    EXPECT_TRUE(control().youtubeBusy().get());
    EXPECT_FALSE(h.window.showBroadcastSettings.get());
    EXPECT_EQ(lifecycle->youtubeLabel(), "YouTube \u00B7 Checking\u2026");
    // Busy lasts until the sheet can be shown, and the sheet appears once the begin request has
    // been answered. Its closing again marks the other end of the process, together with the
    // arrival of a client.
    ASSERT_TRUE(h.main.runUntil([&] { return h.window.showYouTubeLaptopApproval.get(); }, 30s));
    EXPECT_FALSE(control().youtubeBusy().get());
    const auto begun = organization->requestsTo(prefix + "pair/begin");
    ASSERT_EQ(begun.size(), 1u);
    const json request = json::parse(begun[0].body);
    EXPECT_EQ(request["name"], "Gym Laptop");
    EXPECT_NE(
        std::find(request["capabilities"].begin(), request["capabilities"].end(), "youtube.end"),
        request["capabilities"].end());

    ASSERT_TRUE(h.main.runUntil([&] { return lifecycle->hasClient(); }, 30s));
    EXPECT_TRUE(lifecycle->youtubeClient()->isDurable());
    EXPECT_FALSE(h.window.showYouTubeLaptopApproval.get());
    EXPECT_FALSE(lifecycle->youtubeLaptopApproval().get());
    EXPECT_EQ(lifecycle->youtubeRememberedSchoolID().get(), youtube::durableSchoolID);
    // The organization's exchanges are not counted, so this first reply is the restored client's
    // own check. No per-event approval was requested on the way.
    ASSERT_TRUE(awaitReplies(1));
    EXPECT_EQ(requestsTo("device/status"), 1u);
    EXPECT_EQ(requestsTo("requests"), 0u);
}

// A failed begin still opens the sheet, which then carries the explanation. Cancelling closes it
// and forgets the approval, and 10 s later nothing has come back to life or restored a client.
TEST_F(YouTubeLifecycleTest, DoneWhileWaitingDropsTheRequestAndRestoresNothing) {
    withOrganizationStandIn();
    const std::string prefix = "/functions/v1/quelvo-connections/";
    organization->on("POST", prefix + "pair/begin", StandInReply::json("{}", 500));
    load(schoolSession());
    lifecycle->requestYouTubeControl();
    ASSERT_TRUE(h.main.runUntil([&] { return h.window.showYouTubeLaptopApproval.get(); }, 30s));
    const auto approval = lifecycle->youtubeLaptopApproval().get();
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->message().get(),
              "Could not request YouTube ending access. Existing school approval is unchanged.");
    lifecycle->cancelYouTubeLaptopApproval();
    EXPECT_FALSE(lifecycle->youtubeLaptopApproval().get());
    EXPECT_FALSE(h.window.showYouTubeLaptopApproval.get());
    h.main.advance(10s);
    EXPECT_FALSE(lifecycle->hasClient());
}

// The next broadcast starts with no approval sheet of the previous one left open.
TEST_F(YouTubeLifecycleTest, AResetClosesTheLaptopApprovalSheet) {
    // A refused begin is enough here, because the sheet opens for a failure as well as for a
    // waiting request.
    withOrganizationStandIn();
    organization->on("POST", "/functions/v1/quelvo-connections/pair/begin",
                     StandInReply::json("{}", 500));
    load(schoolSession());
    lifecycle->requestYouTubeControl();
    ASSERT_TRUE(h.main.runUntil([&] { return h.window.showYouTubeLaptopApproval.get(); }, 30s));
    lifecycle->resetYouTubeControl();
    EXPECT_FALSE(h.window.showYouTubeLaptopApproval.get());
    EXPECT_FALSE(lifecycle->youtubeLaptopApproval().get());
}

// The page can be opened just while a request is waiting. The calls before the request and after
// the cancellation do nothing, so exactly one address is recorded.
TEST_F(YouTubeLifecycleTest, TheWaitingRequestOpensItsPageInTheSchoolAdministration) {
    withOrganizationStandIn();
    const double expiresAt = millisecondsSince1970(h.wallClock->now()) + 300'000;
    organization->on("POST", organizationRoute("pair/begin"),
                     pendingApproval(expiresAt, "0123456789AB"));
    organization->on("POST", organizationRoute("pair/claim"),
                     StandInReply::json(R"({"status":"pending"})"));
    lifecycle->openLaptopApprovalPage();
    load(schoolSession());
    lifecycle->requestYouTubeControl();
    ASSERT_TRUE(h.main.runUntil([&] { return h.window.showYouTubeLaptopApproval.get(); }, 30s));
    ASSERT_EQ(lifecycle->youtubeLaptopApproval().get()->state().get().kind,
              QuelvoOrganizationModel::State::Kind::waiting);
    lifecycle->openLaptopApprovalPage();
    // The school in lower case, the code unchanged, the three items in this order.
    const std::string page = "https://admin.zorvanta.invalid/settings?view=broadcasting&school=" +
                             youtube::durableSchoolID.lowerText() + "&deviceRequest=0123456789AB";
    EXPECT_EQ(h.urls->opened, std::vector<std::string>{page});
    EXPECT_EQ(YouTubeLifecycle::laptopApprovalPage(youtube::durableSchoolID, "0123456789AB").text(),
              page);
    lifecycle->cancelYouTubeLaptopApproval();
    lifecycle->openLaptopApprovalPage();
    EXPECT_EQ(h.urls->opened.size(), 1u);
}

// The two replies from the approval are followed by the cancelled check and the revoke, which
// makes four, in whichever order those two end. A check that was merely ignored would still be
// waiting for the held answer, and the total would stop at 3.
TEST_F(YouTubeLifecycleTest, AResetCancelsTheCheckInFlight) {
    requestRehearsalControl(rehearsalState("ready"));
    endpoint.hold("status");
    h.main.advance(15s);
    ASSERT_TRUE(endpoint.http().waitForRequests(3, 30s));
    lifecycle->resetYouTubeControl();
    // The check and the revoke both end while the endpoint still holds the check's reply: the
    // check was cancelled.
    ASSERT_TRUE(awaitReplies(4));
    EXPECT_EQ(requestsTo("revoke"), 1u);
    EXPECT_FALSE(control().youtubeStatusChecking().get());
    EXPECT_FALSE(control().youtubeState().get());
    EXPECT_FALSE(lifecycle->polling());
    endpoint.release();
}

// Distinguishes a store that cannot be read now from one without an approval: while it is locked,
// the failure is reported and no request is sent; once it is unlocked, a reset and a new load
// restore the approval. The fixture is not used, since everything must be built inside the
// separate process.
TEST(YouTubeLifecycleDeathTest, ALockedStoreReportsTheRestoreAndSendsNothingUntilUnlocked) {
    // Reports by its return value: an empty string means success, other text names the step that
    // failed. The lambda captures nothing and builds all its objects itself, with the keyring
    // session first so that it outlives the storage using it.
    const auto check = []() -> std::string {
        // A keyring of this process alone, so locking it disturbs no test beside it.
        peers::SecretStoreSession session(peers::SecretStoreSession::Daemons::startOwn);
        ModelHarness h;
        peers::YouTubeControlStandIn endpoint;
        HttpsTransport transport{
            HttpsTransport::Configuration{endpoint.http().caCertificatePath()}};
        const auto storage = std::make_shared<KeychainRelayCredentialStorage>(
            "org.zorvanta.Quelvo.test.youtube.locked");
        // The approval has to be saved while the keyring is still unlocked, so this comes before
        // the lock below.
        QuelvoOrganizationVault(*storage).save(QuelvoOrganizationCredential::make(
            *Url::parse(youtube::durableServer), {Kind::schools, youtube::durableSchoolID},
            Uuid::random(), {QuelvoOrganizationCapability::youtubeEnd}, Secret(deviceToken)));
        const auto lifecycle = std::make_shared<YouTubeLifecycle>(YouTubeLifecycle::Dependencies{
            h.main, h.urls,
            YouTubeControlClient::connection(transport, h.main, *Url::parse(endpoint.base())),
            storage,
            YouTubeLifecycle::approvalModelsOver(
                QuelvoOrganizationClient::defaultTransport(transport, h.main), *storage,
                *h.wallClock),
            true, "Gym Laptop"});
        h.youtubeControl = lifecycle;
        BroadcastState& broadcast = h.model().broadcast();
        // Loads the game and finishes a loading phase, which is what triggers the restore, then
        // lets the executor settle. It runs once with the store locked and once unlocked, so the
        // two results can be compared.
        const auto loadSchoolGame = [&] {
            broadcast.loadGame(schoolSession());
            h.model().loading().setGameLoading(true);
            h.model().loading().setGameLoading(false);
            h.main.runUntilIdle();
        };
        endpoint.set(schoolState("ready"));

        session.lockDefaultKeyring();
        loadSchoolGame();
        if (lifecycle->hasClient() || lifecycle->youtubeRememberedSchoolID().get()) {
            return "a locked store restored a client";
        }
        if (h.model().notices().of(NoticeSource::youtube) != YouTubeLifecycle::restoreFailedText ||
            lifecycle->youtubeStatusNotices() !=
                std::vector<std::string>{YouTubeLifecycle::restoreFailedText}) {
            return "a locked store was taken for no remembered approval";
        }
        // Checked while still locked, because the successful restore further down sends a request
        // of its own.
        if (!endpoint.http().requests().empty()) return "a request went out";

        session.unlockDefaultKeyring();
        lifecycle->resetYouTubeControl();
        loadSchoolGame();
        if (!lifecycle->hasClient() || !lifecycle->youtubeClient()->isDurable()) {
            return "the approval was not restored once unlocked";
        }
        // Its first check answered, so no exchange is left in flight.
        if (!h.main.runUntil([&] { return h.model().youtube().youtubeState().get().has_value(); },
                             30s) ||
            endpoint.requestsTo("device/status") != 1) {
            return "no status check after the restore";
        }
        return "";
    };
    peers::expectInFreshProcess(check);
}

}  // namespace
}  // namespace quelvo::model_test
