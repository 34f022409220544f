#include <gtest/gtest.h>

#include <sstream>

#include "RelayFixtures.hpp"
#include "base/JsonWriter.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/RunToEnd.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
#include "relay/HTTPSRelayPairingClient.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::HttpsStandIn;
using peers::runToEnd;
using peers::StandInReply;
using testing::failsAsInvalidCredential;
using testing::outcomeName;

const std::string& ticket = testing::relayPairingTicket;

// Carries expiresAt because version 1 cannot decode a pending reply without it.
json pendingReply() {
    return {{"status", "pending"}, {"expiresAt", 1.7e12}};
}

// A valid JSON reply padded to exactly `size` bytes.
std::string paddedTo(json reply, std::size_t size) {
    // The empty field is added first so that its name and quotes are part of the measured length.
    // If that comes to 60 bytes, a size of 8192 takes 8132 letters. The size must not be smaller
    // than that length, since the subtraction is unsigned.
    reply["padding"] = "";
    reply["padding"] = std::string(size - writeJson(reply).size(), 'p');
    return writeJson(reply);
}

class PairingClientTest : public ::testing::Test {
  protected:
    HttpsExchange exchange() { return RelayPairingExchange::defaultExchange(transport, executor); }
    // The upper-case scheme and the trailing slash are not in standIn.origin(), so a client that
    // reports that origin shows the address was normalised on the way.
    Url server() const {
        return *Url::parse("HTTPS://127.0.0.1:" + std::to_string(standIn.port()) + "/");
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    HTTPSRelayPairingClient version1{server(), exchange()};
    HTTPSQuelvoDevicePairingClient version2{server(), exchange()};
};

TEST_F(PairingClientTest, BothClientsKeepTheNormalisedOriginAndRefuseAnyOther) {
    EXPECT_EQ(version1.server().text(), standIn.origin());
    EXPECT_EQ(version2.server().text(), standIn.origin());
    // Each address breaks one rule: a path, a query, a user name, plain http, and a fragment,
    // which is refused even when it is empty.
    for (const char* refused : {"https://pair.test/v1", "https://pair.test?x=1",
                                "https://u@pair.test", "http://pair.test", "https://pair.test#"}) {
        EXPECT_TRUE(failsAsInvalidCredential([&] {
            HTTPSRelayPairingClient(*Url::parse(refused), exchange());
        })) << refused;
        EXPECT_TRUE(failsAsInvalidCredential([&] {
            HTTPSQuelvoDevicePairingClient(*Url::parse(refused), exchange());
        })) << refused;
    }
}

TEST_F(PairingClientTest, SendsEachStepWithItsBodyAndBearer) {
    const json request = {{"code", "0123456789AB"},
                          {"ticket", ticket},
                          {"expiresAt", 1.7e12},
                          {"pollIntervalSeconds", 5}};
    // Both versions get the same three replies under their own path prefix, so a client that used
    // the other version's path would show up in the recorded paths.
    for (const char* version : {"v1", "v2"}) {
        const std::string prefix = std::string("/") + version + "/devices/";
        standIn.on("POST", prefix + "pair", StandInReply::json(writeJson(request)));
        standIn.on("POST", prefix + "claim", StandInReply::json(writeJson(pendingReply())));
        standIn.on("POST", prefix + "status", StandInReply::json(writeJson(pendingReply())));
    }
    const auto begun = runToEnd(executor, version1.begin("Gym Mac"));
    ASSERT_EQ(outcomeName(begun), "ok");
    EXPECT_EQ(begun->value().ticket.reveal(), ticket);
    EXPECT_EQ(begun->value().pollIntervalSeconds, 5);
    ASSERT_EQ(outcomeName(runToEnd(executor, version1.claim(Secret(ticket)))), "ok");
    ASSERT_EQ(outcomeName(runToEnd(executor, version1.check(Secret("token-1")))), "ok");
    ASSERT_EQ(outcomeName(runToEnd(
                  executor, version2.begin("Gym Mac", {QuelvoDeviceCapability::scorekeeping}))),
              "ok");
    ASSERT_EQ(outcomeName(runToEnd(executor, version2.claim(Secret(ticket)))), "ok");
    ASSERT_EQ(outcomeName(runToEnd(executor, version2.check(Secret("token-2")))), "ok");

    // The requests are recorded in the order of the calls: 0 to 2 are version 1's pair, claim and
    // status, 3 to 5 the same steps of version 2.
    const auto sent = standIn.requests();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].path, "/v1/devices/pair");
    EXPECT_EQ(json::parse(sent[0].body), json({{"name", "Gym Mac"}}));
    // Beginning carries no bearer, because the ticket only comes with its reply.
    EXPECT_FALSE(sent[0].headers.contains("Authorization"));
    EXPECT_EQ(json::parse(sent[3].body),
              json({{"name", "Gym Mac"}, {"capabilities", json::array({"scorekeeping"})}}));
    EXPECT_FALSE(sent[3].headers.contains("Authorization"));
    // Steps 1 and 4 are the claims. They send an empty JSON object, not an empty body, and the
    // ticket travels only in the header.
    for (const std::size_t step : {1u, 4u}) {
        EXPECT_EQ(sent[step].body, "{}");
        EXPECT_EQ(sent[step].headers.find("Authorization"), "Bearer " + ticket);
    }
    EXPECT_EQ(sent[2].headers.find("Authorization"), "Bearer token-1");
    EXPECT_EQ(sent[5].path, "/v2/devices/status");
    EXPECT_EQ(sent[5].headers.find("Authorization"), "Bearer token-2");
    for (const auto& request : sent) {
        EXPECT_EQ(request.headers.find("Content-Type"), "application/json");
    }
}

TEST_F(PairingClientTest, JudgesTheStatusBeforeReadingTheBody) {
    // Far above the 8192 bytes allowed, yet the outcome is unauthorized: these clients look at the
    // status first, while the contribution client judges the size first.
    StandInReply huge401 = StandInReply::bytes(100'000);
    huge401.status = 401;
    StandInReply chunked403 = StandInReply::bytes(100'000, false);
    chunked403.status = 403;
    StandInReply notJson403 = StandInReply::json("<html>no</html>", 403);
    // The rows follow the order of judgement. A refusing status decides whatever the body holds,
    // then the size is checked (8192 passes, 8193 does not), and only then is the JSON decoded,
    // which is where the last row fails.
    const std::vector<std::pair<StandInReply, std::string>> replies = {
        {StandInReply::json(paddedTo(pendingReply(), 8192)), "ok"},
        {StandInReply::json(paddedTo(pendingReply(), 8193)), "invalidResponse"},
        {huge401, "unauthorized"},
        {chunked403, "unauthorized"},
        {notJson403, "unauthorized"},
        {StandInReply::json(writeJson(pendingReply()), 403), "unauthorized"},
        {StandInReply::redirect(302, standIn.url("/elsewhere")), "unavailable"},
        {StandInReply::json("", 204), "unavailable"},
        {StandInReply::json("{}", 404), "unavailable"},
        {StandInReply::bytes(20'000), "invalidResponse"},
        {StandInReply::json("{}", 500), "unavailable"},
        {StandInReply::json("{}", 1000), "unavailable"},
        {StandInReply::json(R"({"status":"pending"})"), "decodingFailed"},
    };
    for (const auto& [reply, expected] : replies) {
        standIn.on("POST", "/v1/devices/claim", reply);
        standIn.on("POST", "/v2/devices/claim", reply);
        EXPECT_EQ(outcomeName(runToEnd(executor, version1.claim(Secret(ticket)))),
                  expected == "decodingFailed" ? "decodingFailed" : expected)
            << reply.status << " v1";
        // Only the last row splits the versions: a reply with nothing but a status fails to decode
        // in version 1 and is fine in version 2.
        const std::string v2 = outcomeName(runToEnd(executor, version2.claim(Secret(ticket))));
        // Version 2 needs no expiry.
        EXPECT_EQ(v2, expected == "decodingFailed" ? "ok" : expected) << reply.status << " v2";
    }
}

TEST_F(PairingClientTest, RecordsDecodeStrictlyInTypesAndPrintNoSecret) {
    const auto decode1 = [](const json& body) {
        return decodeJson<RelayPairingReply>(writeJson(body), 8192);
    };
    const RelayPairingReply pending = decode1(pendingReply());
    EXPECT_FALSE(pending.token || pending.deviceId || pending.scopeId || pending.scopeLabel);
    // A null token is read as no token, so it does not fail the record.
    json nullToken = pendingReply();
    nullToken["token"] = nullptr;
    EXPECT_FALSE(decode1(nullToken).token);
    json badDevice = pendingReply();
    // A field may be missing, but one that is present must be well formed: a bad identifier fails
    // the whole record.
    badDevice["deviceId"] = "not-a-uuid";
    EXPECT_THROW(decode1(badDevice), JsonError);

    // Lacks only pollIntervalSeconds, which is enough to refuse it.
    const json request = {{"code", "C"}, {"ticket", ticket}, {"expiresAt", 1.0}};
    EXPECT_THROW(decodeJson<RelayPairingRequest>(writeJson(request), 8192), JsonError);
    json complete = request;
    complete["pollIntervalSeconds"] = 5;
    // Starts from the complete record, so the text in expiresAt is the only thing left that can
    // cause the failure.
    json stringExpiry = complete;
    stringExpiry["expiresAt"] = "soon";
    EXPECT_THROW(decodeJson<RelayPairingRequest>(writeJson(stringExpiry), 8192), JsonError);

    const auto decode2 = [](const json& body) {
        return decodeJson<QuelvoDeviceReply>(writeJson(body), 8192);
    };
    const QuelvoDeviceReply only = decode2({{"status", "pending"}});
    EXPECT_FALSE(only.token || only.deviceId || only.expiresAt || only.durable ||
                 only.capabilities);
    // The status is the one field version 2 insists on; other fields do not replace it.
    EXPECT_THROW(decode2({{"durable", true}}), JsonError);
    // One unknown capability fails the whole reply; it is not dropped with the known one kept.
    EXPECT_THROW(decode2({{"status", "approved"}, {"capabilities", {"scorekeeping", "admin"}}}),
                 JsonError);
    // Parsed from upper case and sent in lower case, so the comparison shows that letter case does
    // not matter.
    const Uuid device = *Uuid::parse("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D");
    EXPECT_EQ(decode2({{"status", "active"}, {"deviceId", device.lowerText()}}).deviceId, device);

    std::ostringstream printed;
    // The first reply has a token and the second has none, yet both must print the same text, so
    // the output does not even tell whether a token was there.
    printed << decode2({{"status", "approved"}, {"token", "qrd_secret"}}) << " "
            << decode2({{"status", "pending"}}) << " "
            << decodeJson<RelayPairingRequest>(writeJson(complete), 8192) << " "
            << decode1({{"status", "approved"}, {"token", "qrd_secret"}, {"expiresAt", 1.0}});
    EXPECT_EQ(printed.str().find("secret"), std::string::npos) << printed.str();
    EXPECT_EQ(printed.str().find(ticket), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find("QuelvoDeviceReply(token: [redacted]) QuelvoDeviceReply(token: "
                                 "[redacted])"),
              std::string::npos);
}

// A client that offers no access check reports the service as unavailable.
class BeginAndClaimOnly final : public RelayPairingClient {
  public:
    const Url& server() const override { return server_; }
    Task<RelayPairingRequest> begin(std::string) override { co_return RelayPairingRequest{}; }
    Task<RelayPairingReply> claim(Secret) override { co_return RelayPairingReply{}; }

  private:
    Url server_ = *Url::parse("https://pair.test");
};

TEST(RelayPairingClient, WithoutItsOwnCheckTheServiceIsUnavailable) {
    ManualExecutor executor;
    BeginAndClaimOnly client;
    EXPECT_EQ(outcomeName(runToEnd(executor, client.check(Secret("t")))), "unavailable");
}

}  // namespace
}  // namespace quelvo
