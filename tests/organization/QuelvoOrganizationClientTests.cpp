#include "organization/QuelvoOrganizationClient.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrganizationFixtures.hpp"
#include "TaskRunning.hpp"
#include "organization/QuelvoOrganizationStatus.hpp"
#include "peers/HttpsStandIn.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::HttpsStandIn;
using peers::StandInReply;
using testing::credentialFor;
using testing::outcomeName;
using testing::runToEnd;
using testing::schoolBinding;
using Capability = QuelvoOrganizationCapability;

// Many refused replies carry this same valid record, so their refusal must come from the status,
// media type or size and not from the content.
const std::string statusBody =
    R"({"deviceId":"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D","binding":{"kind":"schools",)"
    R"("resourceId":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"},"capabilities":["games.read"],)"
    R"("organization":"Northside High"})";

// The status reply padded with spaces to exactly `size` bytes.
std::string statusOfSize(std::size_t size) {
    return statusBody + std::string(size - statusBody.size(), ' ');
}

// Replaces the media type that the JSON reply starts with; an empty text serves as the case
// without one.
StandInReply typed(std::string contentType, std::string body = statusBody, int status = 200) {
    StandInReply reply = StandInReply::json(std::move(body), status);
    reply.contentType = std::move(contentType);
    return reply;
}

class QuelvoOrganizationClientTest : public ::testing::Test {
  protected:
    QuelvoOrganizationClient clientWith(QuelvoOrganizationTransport transport) {
        return QuelvoOrganizationClient(*Url::parse(standIn.origin()), schoolBinding(),
                                        std::move(transport), clock);
    }
    // The default transport, with a shorter deadline so that a stall ends soon.
    QuelvoOrganizationTransport boundedTransport(Nanoseconds timeout) {
        // The closure uses the fixture's transport and executor through `this`, so a client made
        // with it must not outlive the fixture. The transfer limit stays the client's own, so only
        // the deadline differs from the default.
        return [this, timeout](HttpsRequest request) {
            return BoundedHTTPTransfer::send(transport, executor, std::move(request), timeout,
                                             QuelvoOrganizationClient::transferLimit);
        };
    }

    std::string statusPath(const std::string& path) const {
        return "/functions/v1/quelvo-connections/" + path;
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    SystemWallClock clock;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    QuelvoOrganizationClient client =
        clientWith(QuelvoOrganizationClient::defaultTransport(transport, executor));
};

// The status is judged before the body: a 400 with a valid record still fails, and an empty 204 is
// "unavailable" and not a decoding failure. The media type is then checked before a 200 is
// accepted, with parameters such as a character set allowed.
TEST_F(QuelvoOrganizationClientTest, JudgesEachReplyInOrderWithOneAttempt) {
    StandInReply stalled = StandInReply::json(statusBody);
    stalled.delay = 60s;
    struct Case {
        std::string label;
        std::string path;
        StandInReply reply;
        std::string expected;
        // Only such a case waits for the deadline, so a short one serves there.
        bool stalls = false;
    };
    // Two size limits apply. Over 65,536 bytes a status reply is refused as "invalidResponse", but
    // the snapshot path accepts 65,537. Over 524,288 bytes the transfer itself fails, which gives
    // a different name even on the snapshot path.
    const std::vector<Case> cases = {
        {"200 JSON", "device/status", StandInReply::json(statusBody), "ok"},
        {"JSON with a character set", "device/status", typed("application/json; charset=utf-8"),
         "ok"},
        {"401 on the catalog", "catalog/games", StandInReply::json("{}", 401), "unauthorized"},
        {"403", "device/status", StandInReply::json("{}", 403), "unauthorized"},
        {"400 on the catalog", "catalog/games", StandInReply::json(statusBody, 400),
         "rangeTooBusy"},
        {"400 elsewhere", "device/status", StandInReply::json(statusBody, 400), "unavailable"},
        {"201", "device/status", StandInReply::json(statusBody, 201), "unavailable"},
        {"204", "device/status", typed("application/json", "", 204), "unavailable"},
        {"500", "device/status", StandInReply::json(statusBody, 500), "unavailable"},
        {"problem JSON", "device/status", typed("application/problem+json"), "invalidResponse"},
        {"no media type", "device/status", typed(""), "invalidResponse"},
        {"text", "device/status", typed("text/plain"), "invalidResponse"},
        {"exactly the reply limit", "device/status", StandInReply::json(statusOfSize(65536)), "ok"},
        {"one byte over the reply limit", "device/status", StandInReply::json(statusOfSize(65537)),
         "invalidResponse"},
        {"over the reply limit on the snapshot path", "scoring/snapshot",
         StandInReply::json(statusOfSize(65537)), "ok"},
        {"exactly the transfer limit", "scoring/snapshot", StandInReply::json(statusOfSize(524288)),
         "ok"},
        {"one byte over the transfer limit", "scoring/snapshot",
         StandInReply::json(statusOfSize(524289)), "dataLengthExceedsMaximum"},
        {"a redirect", "device/status", StandInReply::redirect(307, standIn.url("/elsewhere")),
         "httpTooManyRedirects"},
        {"a reply that is not the record", "device/status", StandInReply::json("{}"),
         "decodingFailed"},
        {"a stall past the deadline", "device/status", stalled, "timedOut", true},
    };
    // One second is enough to cut off the 60 s stall. The other cases keep the default deadline,
    // so a slow machine does not turn them into timeouts.
    const QuelvoOrganizationClient shortDeadline = clientWith(boundedTransport(1s));
    for (const Case& each : cases) {
        standIn.on("POST", statusPath(each.path), each.reply);
        const std::size_t before = standIn.requestsTo(statusPath(each.path)).size();
        const QuelvoOrganizationClient& used = each.stalls ? shortDeadline : client;
        const auto outcome = runToEnd(executor, used.post<QuelvoOrganizationStatus>(each.path));
        EXPECT_EQ(outcomeName(outcome), each.expected) << each.label;
        EXPECT_EQ(standIn.requestsTo(statusPath(each.path)).size(), before + 1) << each.label;
    }
    // The redirect case points here, so an empty list proves that the client did not follow it.
    EXPECT_TRUE(standIn.requestsTo("/elsewhere").empty());
}

// The first call gives a token and no body, the second a body and no token, so each default is
// seen next to an explicit value.
TEST_F(QuelvoOrganizationClientTest, PostsJsonWithTheBearerTokenOnlyWhenGiven) {
    standIn.on("POST", statusPath("device/status"), StandInReply::json(statusBody));
    standIn.on("POST", statusPath("pair/begin"), StandInReply::json(statusBody));

    auto status = runToEnd(executor, client.post<QuelvoOrganizationStatus>(
                                         "device/status", Secret(testing::deviceToken)));
    ASSERT_EQ(outcomeName(status), "ok");
    EXPECT_EQ(status->value().organization, "Northside High");
    ASSERT_EQ(outcomeName(runToEnd(executor, client.post<QuelvoOrganizationStatus>(
                                                 "pair/begin", std::nullopt, R"({"name":"Mac"})"))),
              "ok");

    const auto withToken = standIn.requestsTo(statusPath("device/status"));
    ASSERT_EQ(withToken.size(), 1u);
    EXPECT_EQ(withToken[0].method, "POST");
    // Without a body argument the client posts an empty JSON object, not an empty body.
    EXPECT_EQ(withToken[0].body, "{}");
    EXPECT_EQ(withToken[0].headers.find("Content-Type"), "application/json");
    EXPECT_EQ(withToken[0].headers.find("Authorization"), "Bearer " + testing::deviceToken);
    EXPECT_FALSE(withToken[0].headers.contains("Cookie"));

    const auto withoutToken = standIn.requestsTo(statusPath("pair/begin"));
    ASSERT_EQ(withoutToken.size(), 1u);
    EXPECT_EQ(withoutToken[0].body, R"({"name":"Mac"})");
    EXPECT_FALSE(withoutToken[0].headers.contains("Authorization"));
}

// The made-up reply is valid in every other way, so the URL it claims to come from decides the
// outcome alone.
TEST_F(QuelvoOrganizationClientTest, RefusesAReplyFromAnotherURL) {
    const auto answeredFrom = [](std::string url) {
        // This lambda is a coroutine, and its captured `url` lives in the closure and not in the
        // coroutine's frame. The closure must therefore last until the task ends; the temporary
        // client below holds it until `runToEnd` has returned.
        return [url](HttpsRequest) -> Task<HttpsReply> {
            HttpsReply reply;
            reply.status = 200;
            reply.headers.add("Content-Type", "application/json");
            reply.body = statusBody;
            reply.url = url;
            co_return reply;
        };
    };
    const std::string requested = standIn.url(statusPath("device/status"));
    const auto from = [&](const std::string& url) {
        return outcomeName(runToEnd(
            executor,
            clientWith(answeredFrom(url)).post<QuelvoOrganizationStatus>("device/status")));
    };
    EXPECT_EQ(from(requested), "ok");
    // A trailing slash is enough to count as another URL, even though the origin is the same.
    EXPECT_EQ(from(standIn.url(statusPath("device/status/"))), "invalidResponse");
    EXPECT_EQ(from(standIn.url("/elsewhere")), "invalidResponse");
    EXPECT_EQ(from(""), "invalidResponse");
}

// The constructor reduces the server to its origin: scheme and host in lower case, with the
// default port 443 and the lone slash dropped. Plain HTTP, a path, a query or a user name makes it
// throw.
TEST_F(QuelvoOrganizationClientTest, ServerIsNormalisedOrRefused) {
    const auto make = [&](const std::string& server) {
        return QuelvoOrganizationClient(
            *Url::parse(server), schoolBinding(),
            QuelvoOrganizationClient::defaultTransport(transport, executor), clock);
    };
    EXPECT_EQ(make("HTTPS://Org.Example.TEST:443/").server().text(), "https://org.example.test");
    // `request` only builds the request, so the joined URL can be checked without sending
    // anything.
    EXPECT_EQ(client.request("device/status", std::nullopt, "{}").url,
              standIn.origin() + "/functions/v1/quelvo-connections/device/status");
    for (const char* server : {"http://org.example.test", "https://org.example.test/api",
                               "https://org.example.test?x", "https://me@org.example.test"}) {
        try {
            make(server);
            // Reached only when the constructor accepts the address, since a refusal leaves the
            // block by the exception.
            ADD_FAILURE() << server << " made a client";
        } catch (const RelayDeviceVaultError& error) {
            EXPECT_EQ(error.kind(), RelayDeviceVaultError::Kind::invalidCredential) << server;
        }
    }
}

TEST_F(QuelvoOrganizationClientTest, ATokenGoesOnlyToTheOriginAndOrganizationItWasIssuedFor) {
    const std::string origin = standIn.origin();
    // Turns both kinds of exception into a name, so that a token handed out and a refusal can be
    // compared in the same way.
    const auto token = [&](const QuelvoOrganizationCredential& credential,
                           std::optional<Capability> capability) {
        try {
            return client.bearerToken(credential, capability).reveal();
        } catch (const RelayPairingFailure& failure) {
            return std::string(failure.code() == RelayPairingError::unauthorized ? "unauthorized"
                                                                                 : "other");
        } catch (const RelayDeviceVaultError& error) {
            return std::string(error.kind() == RelayDeviceVaultError::Kind::invalidCredential
                                   ? "invalidCredential"
                                   : "other");
        }
    };
    const auto mine = credentialFor(origin);
    EXPECT_EQ(token(mine, Capability::gamesRead), testing::deviceToken);
    // With no capability named, only the origin, the binding and the token's form are left to
    // check.
    EXPECT_EQ(token(mine, std::nullopt), testing::deviceToken);
    // The default credential holds games reading and scorekeeping, so this capability is missing
    // from it.
    EXPECT_EQ(token(mine, Capability::youtubeEnd), "unauthorized");
    EXPECT_EQ(token(credentialFor("https://127.0.0.1:1"), Capability::gamesRead), "unauthorized");
    // The resource id is the same and only the kind differs, which shows that the whole binding
    // must match.
    EXPECT_EQ(token(credentialFor(
                        origin, {QuelvoOrganizationBinding::Kind::teams, testing::schoolResource}),
                    Capability::gamesRead),
              "unauthorized");
    QuelvoOrganizationCredential damaged = mine;
    // Set on the copy after `make` has run, so `bearerToken` has to notice the malformed token
    // itself. Everything else still matches, hence a different error from the refusals above.
    damaged.token = Secret("qod_short");
    EXPECT_EQ(token(damaged, Capability::gamesRead), "invalidCredential");
}

}  // namespace
}  // namespace quelvo
