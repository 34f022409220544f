/*
 * Drives YouTubeControlClient against a local HTTPS server that answers as each test tells it, and
 * checks what the client refuses, what it sends and what it makes of the replies. The fixture owns
 * the server, the executor and the transport; make() builds a client, runToEnd drives its task on
 * the executor, and outcomeOf turns the ending into one line of text to compare. Three kinds of
 * client appear: the rehearsal without a school, a school's client with a token for one event, and
 * one with a remembered credential, for which isDurable() is true. The last test checks approval
 * page addresses without a client.
 */
#include "youtube/YouTubeControlClient.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "base/QuelvoError.hpp"
#include "organization/TaskRunning.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/YouTubeControlStandIn.hpp"
#include "platform/ManualExecutor.hpp"
#include "youtube/YouTubeApprovalExpired.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::StandInReply;
using peers::StandInRequest;
using Client = YouTubeControlClient;
using Kind = QuelvoOrganizationBinding::Kind;

const std::string event = "dQw4w9WgXcQ";
const Uuid game = *Uuid::parse("9C4E2A10-5B3D-4F6E-8A7B-1C2D3E4F5A6B");
const Uuid otherSchool = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
const std::string requestID = "3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c";
// The prefix is 4 characters and the rest 43, which makes the 47 that a remembered token must
// have; the 46- and 48-character cases lie on either side of it.
const std::string rememberedToken =
    std::string(youtube::controlTokenPrefix) + "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
const std::string endpointPath = "/api/quelvo/youtube-control";
const std::string root = endpointPath + "/";

std::string teamPage(const std::string& query = "request=" + requestID) {
    return peers::YouTubeControlStandIn::teamApprovalPage(query);
}

std::string schoolPage(const Uuid& school, const std::string& request = requestID) {
    return peers::YouTubeControlStandIn::schoolApprovalPage(school, request);
}

// The credential a school's approval of this computer saves.
QuelvoOrganizationCredential remembered(const Uuid& school = youtube::durableSchoolID) {
    // Holds everything a remembered approval needs: the right server, a binding to the school
    // itself, the capability to end, and a whole token. Tests that want a refusal spoil one of
    // these.
    return {std::string(youtube::durableServer),
            {Kind::schools, school},
            Uuid::random(),
            {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::youtubeEnd},
            Secret(rememberedToken)};
}

// A state that passes every check for a school's client, remembered or not. update() replaces
// top-level members whole: {"allowedActions", {"start", "end"}} takes the place of the list rather
// than adding to it, and nullptr leaves the member present as a JSON null.
json verifiedState(json changes = json::object()) {
    json state = {{"approved", true},         {"eventId", event},   {"state", "live"},
                  {"privacy", "public"},      {"channelId", "UC1"}, {"streamId", "S1"},
                  {"allowedActions", {"end"}}};
    state.update(changes);
    return state;
}

// Gives one text for each ending, with a prefix for its kind, so that the tables can compare
// success and errors alike. Handlers are tried from the top, so an expired approval is matched
// before the general error, and both before the catch-all.
std::string whatFailed(const std::exception_ptr& error) {
    if (!error) return "ok";
    try {
        std::rethrow_exception(error);
    } catch (const YouTubeApprovalExpired& expired) {
        return "expired: " + expired.message();
    } catch (const QuelvoError& failure) {
        return "error: " + failure.message();
    } catch (const JsonError&) {
        return "decoding";
    } catch (...) {
        return testing::outcomeName(error);
    }
}

class YouTubeControlClientTest : public ::testing::Test {
  public:
    Client::Connection connection() {
        return Client::connection(transport, main, *Url::parse(standIn.url(endpointPath)));
    }
    // With the defaults this gives a client for one event with a token of its own. Adding a
    // credential makes it a remembered one, or makes creation throw if the credential does not
    // fit.
    Client make(std::optional<Uuid> school = youtube::durableSchoolID,
                const std::optional<QuelvoOrganizationCredential>& credential = std::nullopt,
                const Uuid& gameID = game) {
        return Client::make(gameID, event, school, credential, connection());
    }
    Client rehearsal() { return make(std::nullopt, std::nullopt, youtube::rehearsalGameID); }
    template <class T>
    std::string outcomeOf(Task<T> task) {
        const auto outcome = testing::runToEnd(main, std::move(task));
        return outcome ? whatFailed(outcome->error()) : "never ended";
    }
    template <class T>
    T valueOf(Task<T> task) {
        auto outcome = testing::runToEnd(main, std::move(task));
        EXPECT_TRUE(outcome && outcome->ok()) << (outcome ? whatFailed(outcome->error()) : "");
        return std::move(*outcome).value();
    }
    void answer(const std::string& method, const std::string& route, StandInReply reply) {
        // Routes are given without the common path: "status" is served at
        // /api/quelvo/youtube-control/status.
        standIn.on(method, root + route, std::move(reply));
    }
    json bodyOf(const StandInRequest& request) { return json::parse(request.body); }

    // Has to be declared before transport, whose initializer asks it for the certificate path;
    // members are initialized in the order of their declaration.
    HttpsStandIn standIn;
    ManualExecutor main;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
};

// A client that cannot work is refused when it is made, not at its first request. The case with
// neither a school nor a good event id shows the order: the missing school is reported, so it is
// looked at before the event id.
TEST_F(YouTubeControlClientTest, CreationRefusesInOrderAndSendsNothing) {
    struct Case {
        const char* label;
        std::function<Client(YouTubeControlClientTest&)> make;
        std::string expected;
    };
    const std::string unsupported = std::string("error: ") + Client::unsupportedGameText;
    const std::string invalid = std::string("error: ") + Client::invalidEventText;
    const std::string needsApproval = std::string("expired: ") + Client::needsSchoolApprovalText;
    auto withEvent = [](std::string id, std::optional<Uuid> school = youtube::durableSchoolID) {
        return [id, school](YouTubeControlClientTest& t) {
            return Client::make(game, id, school, std::nullopt, t.connection());
        };
    };
    // Starts from a credential that would be accepted and lets the case change one part, so that a
    // refusal can be traced to that part. The school and the game can be varied as well, for cases
    // about the client's side of the match.
    auto withCredential = [](std::function<void(QuelvoOrganizationCredential&)> change,
                             std::optional<Uuid> school = youtube::durableSchoolID,
                             Uuid gameID = game) {
        return [change, school, gameID](YouTubeControlClientTest& t) {
            QuelvoOrganizationCredential credential = remembered();
            change(credential);
            return Client::make(gameID, event, school, credential, t.connection());
        };
    };
    auto keep = [](QuelvoOrganizationCredential&) {};
    // The ids with a space, plus, slash, dot or accented letter are all eleven bytes long, the
    // last because its letter takes two bytes in UTF-8. Their length passes, and the character set
    // is what refuses them. The token with another prefix likewise keeps its 47 characters.
    const std::vector<Case> cases = {
        {"rehearsal game without a school", [](auto& t) { return t.rehearsal(); }, "ok"},
        {"another game without a school", [](auto& t) { return t.make(std::nullopt); },
         unsupported},
        {"no school and a bad event id", withEvent("short", std::nullopt), unsupported},
        {"ten characters", withEvent("dQw4w9WgXc"), invalid},
        {"twelve characters", withEvent("dQw4w9WgXcQQ"), invalid},
        {"a space", withEvent("dQw4w9 gXcQ"), invalid},
        {"a plus", withEvent("dQw4w9+gXcQ"), invalid},
        {"a slash", withEvent("dQw4w9/gXcQ"), invalid},
        {"a dot", withEvent("dQw4w9.gXcQ"), invalid},
        {"a non-ASCII letter", withEvent("dQw4w9\xC3\xA9XcQ"), invalid},
        {"letters, digits, _ and -", withEvent("a_Z-09bcDE_"), "ok"},
        {"remembered approval", withCredential(keep), "ok"},
        {"the test school",
         withCredential([](auto& c) { c.binding.resourceId = youtube::durableTestSchoolID; },
                        youtube::durableTestSchoolID),
         "ok"},
        {"credential of a team", withCredential([](auto& c) { c.binding.kind = Kind::teams; }),
         needsApproval},
        {"credential of another school",
         withCredential([](auto& c) { c.binding.resourceId = otherSchool; }), needsApproval},
        {"a school that ends by hand",
         withCredential([](auto& c) { c.binding.resourceId = otherSchool; }, otherSchool),
         needsApproval},
        {"another server",
         withCredential([](auto& c) { c.serverOrigin = "https://other.zorvanta.invalid"; }),
         needsApproval},
        {"no YouTube ending", withCredential([](auto& c) {
             c.capabilities = {QuelvoOrganizationCapability::gamesRead};
         }),
         needsApproval},
        {"46-character token",
         withCredential([](auto& c) { c.token = Secret(rememberedToken.substr(0, 46)); }),
         needsApproval},
        {"48-character token",
         withCredential([](auto& c) { c.token = Secret(rememberedToken + "a"); }), needsApproval},
        {"another prefix",
         withCredential([](auto& c) { c.token = Secret("qox_" + rememberedToken.substr(4)); }),
         needsApproval},
        {"rehearsal game with a credential",
         withCredential(keep, std::nullopt, youtube::rehearsalGameID), needsApproval},
    };
    for (const Case& c : cases) {
        std::string outcome = "ok";
        try {
            const Client client = c.make(*this);
            // Reached only if make() did not throw. label is a plain char pointer, so the other
            // side is made a std::string to compare the text and not the addresses.
            EXPECT_EQ(client.isDurable(), c.label == std::string("remembered approval") ||
                                              c.label == std::string("the test school"))
                << c.label;
        } catch (const YouTubeApprovalExpired& expired) {
            outcome = "expired: " + expired.message();
        } catch (const QuelvoError& failure) {
            outcome = "error: " + failure.message();
        }
        EXPECT_EQ(outcome, c.expected) << c.label;
    }
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(YouTubeControlClientTest, PerEventRequestsCarryTheirOwnRandomTokenAndTheSpecifiedBodies) {
    // begin() accepts an approval page only if it belongs to the client's school, so this reply
    // has to name the same school as make() does by default.
    answer("POST", "requests",
           StandInReply::json(
               json{{"requestId", requestID}, {"approvalURL", schoolPage(youtube::durableSchoolID)}}
                   .dump()));
    answer("GET", "status", StandInReply::json(R"({"approved": false})"));
    answer("POST", "transition", StandInReply::json(R"({"approved": false})"));
    answer("POST", "revoke", StandInReply::json("{}"));
    const Client first = make();
    const Client second = make();

    const YouTubeControlRequest request = valueOf(first.begin());
    EXPECT_EQ(request.requestId, requestID);
    EXPECT_EQ(valueOf(first.status()), YouTubeControlState{});
    EXPECT_EQ(valueOf(second.status()), YouTubeControlState{});
    EXPECT_EQ(outcomeOf(first.transition(false, std::nullopt)), "ok");
    EXPECT_EQ(outcomeOf(first.revoke()), "ok");

    // In the order of the calls: 0 is first.begin(), 1 first.status(), 2 second.status(), 3
    // first.transition() and 4 first.revoke().
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 5u);
    const std::regex bearer("Bearer [0-9a-f]{64}");
    const std::string firstAuthorization = requests[0].headers.find("Authorization").value_or("");
    EXPECT_TRUE(std::regex_match(firstAuthorization, bearer)) << firstAuthorization;
    // The first client keeps one token for its whole life. begin() also sends it in the body, and
    // the later calls carry it in the header alone.
    for (std::size_t i : {1u, 3u, 4u}) {
        EXPECT_EQ(requests[i].headers.find("Authorization"), firstAuthorization);
    }
    EXPECT_TRUE(std::regex_match(requests[2].headers.find("Authorization").value_or(""), bearer));
    EXPECT_NE(requests[2].headers.find("Authorization"), firstAuthorization);

    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, root + "requests");
    EXPECT_EQ(requests[0].headers.find("Content-Type"), "application/json");
    // substr(7) drops "Bearer ", so the token in the body must be the very one in the header.
    EXPECT_EQ(bodyOf(requests[0]), (json{{"gameId", game.lowerText()},
                                         {"eventId", event},
                                         {"token", firstAuthorization.substr(7)},
                                         {"schoolId", youtube::durableSchoolID.lowerText()}}));
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, root + "status");
    EXPECT_TRUE(requests[1].body.empty());
    EXPECT_FALSE(requests[1].headers.contains("Content-Type"));
    // A transition for a single event names neither game nor school, unlike the remembered
    // client's, which sends both along with the channel and the stream.
    EXPECT_EQ(bodyOf(requests[3]),
              (json{{"eventId", event}, {"action", "end"}, {"confirmed", true}}));
    EXPECT_EQ(requests[4].path, root + "revoke");
    EXPECT_EQ(bodyOf(requests[4]), json::object());

    // What describe() prints must show that there is a token without giving it away.
    EXPECT_EQ(describe(first).find(firstAuthorization.substr(7)), std::string::npos);
    EXPECT_NE(describe(first).find("[redacted]"), std::string::npos);
}

TEST_F(YouTubeControlClientTest, TheRehearsalAsksOnTheTeamSiteWithoutASchool) {
    answer("POST", "requests",
           StandInReply::json(json{{"requestId", requestID}, {"approvalURL", teamPage()}}.dump()));
    // The display code is the first block of the request id in capitals: "3f2a9c1e" gives
    // "3F2A9C1E".
    EXPECT_EQ(valueOf(rehearsal().begin()).displayCode(), "3F2A9C1E");
    EXPECT_FALSE(bodyOf(standIn.requests().at(0)).contains("schoolId"));
}

// 401 and 403 end as "expired" and the other refusals as "error". The kind depends on the status
// alone, the wording on whether the body has a usable error text.
TEST_F(YouTubeControlClientTest, OnlyExactly200SucceedsAndRefusalsCarryTheServiceText) {
    const std::string expired = std::string("expired: ") + Client::approveAgainText;
    const std::string unavailable = std::string("error: ") + Client::unavailableText;
    StandInReply plainText = StandInReply::json(R"({"approved": false})");
    plainText.contentType = "text/plain";
    StandInReply bare403 = StandInReply::json("", 403);
    bare403.contentType = "";
    struct Case {
        const char* label;
        StandInReply reply;
        std::string expected;
    };
    // A service text counts only if something readable is left once control and format characters
    // and outer blanks are gone; the case with a bell, a zero-width space and a line break ends as
    // "Try later.". A body that is no JSON, like "conflict" with 409, falls back to the fixed
    // text, while under 200 it is a decoding failure. The padded reply would decode well and is
    // refused for its size.
    const std::vector<Case> cases = {
        {"200 of another type", plainText, "ok"},
        {"401 with a text", StandInReply::json(R"({"error": "Approval withdrawn."})", 401),
         "expired: Approval withdrawn."},
        {"403 without a body", bare403, expired},
        {"403 whose error is no text", StandInReply::json(R"({"error": 3})", 403), expired},
        // An empty notice would tell the operator nothing.
        {"401 whose text is empty", StandInReply::json(R"({"error": " \u200B"})", 401), expired},
        {"404 with a text", StandInReply::json(R"({"error": "No such event."})", 404),
         "error: No such event."},
        {"409", StandInReply::json("conflict", 409), unavailable},
        {"410", StandInReply::json("{}", 410), unavailable},
        {"500", StandInReply::json(R"({"error": ""})", 500), unavailable},
        {"204", StandInReply::json("", 204), unavailable},
        {"302", StandInReply::redirect(302, "https://127.0.0.1:1/elsewhere"), unavailable},
        {"text with control and format characters",
         StandInReply::json(R"({"error": "Try\u0007 later\u200B.\n"})", 500), "error: Try later."},
        {"200 that is no JSON", StandInReply::json("<html>"), "decoding"},
        {"200 without approved", StandInReply::json(R"({"state": "live"})"), "decoding"},
        {"200 above the limit",
         StandInReply::json(R"({"approved": false, "pad": ")" + std::string(70'000, 'x') + "\"}"),
         unavailable},
    };
    const Client client = rehearsal();
    for (const Case& c : cases) {
        answer("GET", "status", c.reply);
        EXPECT_EQ(outcomeOf(client.status()), c.expected) << c.label;
    }
    // One request for each call: no refusal is tried again by the client itself.
    EXPECT_EQ(standIn.requests().size(), cases.size());
    // The redirect's target was never asked.
    for (const StandInRequest& request : standIn.requests()) {
        EXPECT_EQ(request.path, root + "status");
    }
}

TEST_F(YouTubeControlClientTest, LongServiceTextIsCutShort) {
    answer("GET", "status",
           StandInReply::json(json{{"error", std::string(1000, 'e')}}.dump(), 503));
    const std::string outcome = outcomeOf(rehearsal().status());
    // Cut exactly at the limit, with no mark that something is missing.
    EXPECT_EQ(outcome, "error: " + std::string(Client::longestServiceText, 'e'));
}

// Three sets of rules meet here. The rehearsal accepts an approved state only for its own event
// and only when unlisted. A school's client wants the actions to be exactly one "end" and a
// privacy to be given, private included. A remembered client also needs the approval itself, a
// channel and a stream that is not empty.
TEST_F(YouTubeControlClientTest, StatesAreCheckedAgainstTheEventAndTheControlScope) {
    const std::string otherEvent = std::string("error: ") + Client::otherEventText;
    const std::string unverified = std::string("error: ") + Client::bindingUnverifiedText;
    struct Case {
        const char* label;
        std::function<Client(YouTubeControlClientTest&)> client;
        json state;
        std::string expected;
    };
    auto rehearsalClient = [](YouTubeControlClientTest& t) { return t.rehearsal(); };
    auto schoolClient = [](YouTubeControlClientTest& t) { return t.make(); };
    auto rememberedClient = [](YouTubeControlClientTest& t) {
        return t.make(youtube::durableSchoolID, remembered());
    };
    const json unlisted = {{"approved", true}, {"eventId", event}, {"privacy", "unlisted"}};
    // Before approval the rehearsal's state is not held against the event: the case with another
    // event, public and not approved, passes. A list with "end" twice is refused, so the actions
    // are compared as a whole and not searched.
    const std::vector<Case> cases = {
        {"rehearsal, unlisted", rehearsalClient, unlisted, "ok"},
        {"rehearsal, public",
         rehearsalClient,
         {{"approved", true}, {"eventId", event}, {"privacy", "public"}},
         otherEvent},
        {"rehearsal, another event",
         rehearsalClient,
         {{"approved", true}, {"eventId", "AAAAAAAAAAA"}, {"privacy", "unlisted"}},
         otherEvent},
        {"rehearsal, no event",
         rehearsalClient,
         {{"approved", true}, {"privacy", "unlisted"}},
         otherEvent},
        {"rehearsal, not yet approved",
         rehearsalClient,
         {{"approved", false}, {"eventId", "AAAAAAAAAAA"}, {"privacy", "public"}},
         "ok"},
        {"school, end only, private", schoolClient, verifiedState({{"privacy", "private"}}), "ok"},
        {"school, start and end", schoolClient,
         verifiedState({{"allowedActions", {"start", "end"}}}), otherEvent},
        {"school, end twice", schoolClient, verifiedState({{"allowedActions", {"end", "end"}}}),
         otherEvent},
        {"school, no privacy", schoolClient, verifiedState({{"privacy", nullptr}}), otherEvent},
        {"school, wrong type", schoolClient, verifiedState({{"autoStart", "no"}}), "decoding"},
        {"remembered, verified", rememberedClient, verifiedState(), "ok"},
        {"remembered, not approved", rememberedClient, {{"approved", false}}, unverified},
        {"remembered, empty stream", rememberedClient, verifiedState({{"streamId", ""}}),
         unverified},
        {"remembered, no channel", rememberedClient, verifiedState({{"channelId", nullptr}}),
         unverified},
    };
    for (const Case& c : cases) {
        const Client client = c.client(*this);
        // Remembered clients use POST on device/status and name their target in the body. The
        // others use GET on status and send no target, so the token in the header has to identify
        // them.
        answer(client.isDurable() ? "POST" : "GET", client.isDurable() ? "device/status" : "status",
               StandInReply::json(c.state.dump()));
        EXPECT_EQ(outcomeOf(client.status()), c.expected) << c.label;
    }
    const auto target = bodyOf(standIn.requestsTo(root + "device/status").at(0));
    EXPECT_EQ(target, (json{{"gameId", game.lowerText()},
                            {"eventId", event},
                            {"schoolId", youtube::durableSchoolID.lowerText()}}));
}

// With a remembered approval the client ends a broadcast only when it is handed a state that
// passes the checks. The reply is registered at the start but must go unused until the last call.
TEST_F(YouTubeControlClientTest, SchoolWideClientsEndOnlyFromAVerifiedStateAndAskNoApproval) {
    answer("POST", "device/transition",
           StandInReply::json(verifiedState({{"state", "complete"}}).dump()));
    const Client client = make(youtube::durableSchoolID, remembered());
    const YouTubeControlState verified =
        decodeJson<YouTubeControlState>(verifiedState().dump(), 1 << 16);
    YouTubeControlState notEndOnly = verified;
    notEndOnly.allowedActions = std::vector<std::string>{"start", "end"};
    YouTubeControlState otherEvent = verified;
    otherEvent.eventId = "AAAAAAAAAAA";
    const std::string checkFirst = std::string("error: ") + Client::checkBeforeEndingText;

    EXPECT_EQ(outcomeOf(client.begin()), std::string("error: ") + Client::rememberedApprovalText);
    EXPECT_EQ(outcomeOf(client.transition(true, verified)),
              std::string("error: ") + Client::endingOnlyText);
    // A school's client without a credential may not start a broadcast either. The text shows that
    // the refusal is about starting and not about the state left out.
    EXPECT_EQ(outcomeOf(make().transition(true, std::nullopt)),
              std::string("error: ") + Client::endingOnlyText);
    EXPECT_EQ(outcomeOf(client.transition(false, std::nullopt)), checkFirst);
    EXPECT_EQ(outcomeOf(client.transition(false, notEndOnly)), checkFirst);
    EXPECT_EQ(outcomeOf(client.transition(false, otherEvent)), checkFirst);
    // Succeeds without sending anything: the service is not asked to withdraw a remembered
    // approval, as it is for one made for a single event.
    EXPECT_EQ(outcomeOf(client.revoke()), "ok");
    EXPECT_TRUE(standIn.requests().empty());

    EXPECT_TRUE(valueOf(client.transition(false, verified)).isComplete());
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.find("Authorization"), "Bearer " + rememberedToken);
    // channelId and streamId come from the verified state passed in, which ties the command to the
    // broadcast that was checked.
    EXPECT_EQ(bodyOf(requests[0]), (json{{"gameId", game.lowerText()},
                                         {"eventId", event},
                                         {"schoolId", youtube::durableSchoolID.lowerText()},
                                         {"action", "end"},
                                         {"confirmed", true},
                                         {"channelId", "UC1"},
                                         {"streamId", "S1"}}));
}

TEST_F(YouTubeControlClientTest, RevokeCompletesWhenTheServiceIsUnreachable) {
    const Client client =
        Client::make(game, event, youtube::durableSchoolID, std::nullopt,
                     Client::connection(transport, main, *Url::parse("https://127.0.0.1:1/x")));
    EXPECT_EQ(outcomeOf(client.revoke()), "ok");
    // Shows that the service really cannot be reached; otherwise revoke() ending well would prove
    // nothing.
    EXPECT_NE(outcomeOf(client.status()), "ok");
}

TEST_F(YouTubeControlClientTest, AnApprovalPageElsewhereApprovesNothing) {
    answer("POST", "requests",
           StandInReply::json(json{{"requestId", requestID}, {"approvalURL", teamPage()}}.dump()));
    // The page is one the rehearsal would accept. It is refused because this client has a school,
    // and begin() fails instead of returning the request.
    EXPECT_EQ(outcomeOf(make().begin()),
              std::string("error: ") + Client::unexpectedDestinationText);
}

// The page is compared almost literally: the scheme, the host's spelling, the path and the query
// items in their order, with no port, user or fragment allowed. Addresses that a browser would
// take to the same place, such as one with ":443" or with a host in capitals, are refused too.
TEST(YouTubeApprovalPage, OnlyTheExpectedPageWithTheExpectedQueryPasses) {
    const Uuid school = youtube::durableSchoolID;
    const std::string team = std::string(youtube::teamSiteHost);
    const std::string admin = std::string(youtube::administrationHost);
    const std::string teamPath =
        "/t/" + youtube::approvingTeamID.lowerText() + "/settings/youtube-control";
    struct Case {
        const char* label;
        std::string page;
        // Without a school the team page is expected, with one the administration page for that
        // school.
        std::optional<Uuid> school;
        bool valid;
        std::string request = requestID;
    };
    // "%33" is "3", so the escaped id decodes to the expected one. A "+" is not read as a blank,
    // whether written plainly or as "%2B", and so spoils the id. Matching alone is not enough:
    // "abc" on both sides is refused as no UUID. In the http case substr(5) drops "https" and
    // keeps the rest from "://" on.
    const std::vector<Case> cases = {
        {"team page", teamPage(), std::nullopt, true},
        {"school page", schoolPage(school), school, true},
        {"upper-case request id", schoolPage(school, "3F2A9C1E-7B4D-4E8A-9C1F-2D3E4F5A6B7C"),
         school, true, "3F2A9C1E-7B4D-4E8A-9C1F-2D3E4F5A6B7C"},
        {"escaped letters decode to the id",
         teamPage("request=%33f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c"), std::nullopt, true},
        {"http", "http" + teamPage().substr(5), std::nullopt, false},
        {"port 443", "https://" + team + ":443" + teamPath + "?request=" + requestID, std::nullopt,
         false},
        {"empty port", "https://" + team + ":" + teamPath + "?request=" + requestID, std::nullopt,
         false},
        {"fragment", teamPage() + "#top", std::nullopt, false},
        {"empty fragment", teamPage() + "#", std::nullopt, false},
        {"user", "https://me@" + team + teamPath + "?request=" + requestID, std::nullopt, false},
        {"user and password", "https://me:pw@" + team + teamPath + "?request=" + requestID,
         std::nullopt, false},
        {"extra item", teamPage() + "&x=1", std::nullopt, false},
        {"school items reordered",
         "https://" + admin + "/quelvo/youtube-control?request=" + requestID +
             "&school=" + school.lowerText(),
         school, false},
        {"school item missing", "https://" + admin + "/quelvo/youtube-control?request=" + requestID,
         school, false},
        {"upper-case school id",
         "https://" + admin + "/quelvo/youtube-control?school=" + school.upperText() +
             "&request=" + requestID,
         school, false},
        {"team page for a school game", teamPage(), school, false},
        {"school page for the rehearsal", schoolPage(school), std::nullopt, false},
        {"host in another case",
         "https://TEAMS.zorvanta.invalid" + teamPath + "?request=" + requestID, std::nullopt,
         false},
        {"trailing slash", "https://" + team + teamPath + "/?request=" + requestID, std::nullopt,
         false},
        {"no query", "https://" + team + teamPath, std::nullopt, false},
        {"request id not a UUID", teamPage("request=abc"), std::nullopt, false, "abc"},
        {"a plus stays a plus", teamPage("request=" + requestID + "+"), std::nullopt, false},
        {"an escaped plus is a plus", teamPage("request=" + requestID + "%2B"), std::nullopt,
         false},
        {"a plus in the expected id", teamPage("request=" + requestID), std::nullopt, false,
         requestID + "+"},
    };
    for (const Case& c : cases) {
        const std::optional<Url> page = Url::parse(c.page);
        // Every page has to parse as a URL, so a false below comes from the check itself and not
        // from the parser.
        ASSERT_TRUE(page) << c.label;
        EXPECT_EQ(YouTubeControlClient::validApprovalURL(*page, c.request, c.school), c.valid)
            << c.label;
    }
}

}  // namespace
}  // namespace quelvo
