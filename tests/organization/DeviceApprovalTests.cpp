#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "OrganizationFixtures.hpp"
#include "TaskRunning.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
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
using Capabilities = QuelvoOrganizationCapabilities;

// A well-formed ticket: the client's own prefix with a valid token body. Replies hand it out, and
// a claim must send it back as its bearer.
const std::string ticket = std::string(organization::approvalTicketPrefix) + testing::tokenBody;
// Must describe the same organization as schoolBinding(), which the client is built with.
const std::string bindingJson =
    R"({"kind":"schools","resourceId":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"})";
// Differs from the first binding in its kind alone, so a check that compared only the resource id
// would miss it.
const std::string otherBindingJson =
    R"({"kind":"teams","resourceId":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"})";
// The quotes are part of the text, so it goes into a reply as a complete JSON value.
const std::string deviceJson = R"("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D")";
// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
// The same instant as the clock's start, in the milliseconds that expiresAt uses; change both
// together.
const double nowMilliseconds = 1772366400000.0;

std::string path(const std::string& function) {
    return "/functions/v1/quelvo-connections/" + function;
}

// The expiry and the capabilities are inserted as raw JSON, so a case can pass 1e300 or an
// integer, while the code and the ticket get quotes here. The defaults make a reply that fits the
// fixture's requested capabilities.
std::string pendingJson(const std::string& expiresAt, const std::string& code = "0123456789AB",
                        const std::string& capabilities = R"(["games.read","scorekeeping"])",
                        const std::string& ticketText = ticket) {
    return R"({"ticket":")" + ticketText + R"(","code":")" + code + R"(","expiresAt":)" +
           expiresAt + R"(,"capabilities":)" + capabilities + "}";
}

// 600 gives 1772367000000.0, written as a floating-point number; a whole number of milliseconds
// has a case of its own.
std::string secondsAhead(double seconds) {
    return nlohmann::json(nowMilliseconds + seconds * 1000).dump();
}

class DeviceApprovalTest : public ::testing::Test {
  protected:
    // Fills the struct directly, without the checks a reply goes through, so that a claim can be
    // tried with values begin would have refused.
    QuelvoOrganizationPending pendingExpiringIn(double seconds,
                                                Capabilities capabilities = requested) const {
        return {Secret(ticket), "0123456789AB", nowMilliseconds + seconds * 1000,
                std::move(capabilities)};
    }
    std::size_t sentTo(const std::string& function) const {
        return standIn.requestsTo(path(function)).size();
    }
    // Reduces a result to its name and drops the value; tests that need the value or the exact
    // error call runToEnd themselves.
    template <class T>
    std::string run(Task<T> task) {
        return outcomeName(runToEnd(executor, std::move(task)));
    }

    // Static because it is a default argument above, where a non-static member is not allowed.
    static inline const Capabilities requested{Capability::gamesRead, Capability::scorekeeping};

    HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    QuelvoOrganizationClient client{*Url::parse(standIn.origin()), schoolBinding(),
                                    QuelvoOrganizationClient::defaultTransport(transport, executor),
                                    clock};
};

TEST_F(DeviceApprovalTest, TheNameIsTrimmedAndHeldToItsRuleBeforeAnyRequest) {
    standIn.on("POST", path("pair/begin"), StandInReply::json(pendingJson(secondsAhead(600))));
    const std::string eighty(80, 'm');
    struct Case {
        std::string name;
        std::string expected;
    };
    // Outer white space is removed before the length counts, so 80 characters with blanks around
    // them pass and 81 do not. A name of nothing but blanks is refused, as are a tab, a line break
    // or the invisible joiner U+200D inside one; accented letters are fine.
    const std::vector<Case> cases = {
        {" \n" + eighty + "\t\n ", "ok"},    {eighty + "m", "invalidResponse"},
        {" \n\t ", "invalidResponse"},       {"Gym\tMac", "invalidResponse"},
        {"Gym\nMac", "invalidResponse"},     {"Gym\u200DMac", "invalidResponse"},
        {"Caf\u00e9 de la Gym\u00e9", "ok"},
    };
    // Grows only with accepted names, so comparing it after a refused one shows that nothing was
    // sent.
    std::size_t sent = 0;
    for (const Case& each : cases) {
        EXPECT_EQ(run(client.begin(each.name, requested)), each.expected) << each.name;
        if (each.expected == "ok") ++sent;
        EXPECT_EQ(sentTo("pair/begin"), sent) << each.name;
    }
    // The first request belongs to the padded name, and the body must carry it without its blanks.
    const auto body = nlohmann::json::parse(standIn.requestsTo(path("pair/begin"))[0].body);
    EXPECT_EQ(body["name"], eighty);
    EXPECT_EQ(body["capabilities"], nlohmann::json::parse(R"(["games.read","scorekeeping"])"));
    EXPECT_EQ(body["binding"], nlohmann::json::parse(bindingJson));
}

TEST_F(DeviceApprovalTest, AnEmptyOrRepeatedCapabilityListIsNeverSent) {
    // No reply is set up for this path, because both calls have to fail before a request is made.
    EXPECT_EQ(run(client.begin("Gym Mac", {})), "invalidResponse");
    EXPECT_EQ(run(client.begin("Gym Mac", {Capability::gamesRead, Capability::gamesRead})),
              "invalidResponse");
    EXPECT_EQ(sentTo("pair/begin"), 0u);
}

TEST_F(DeviceApprovalTest, APendingReplyIsCheckedAgainstTheClockAndTheRequest) {
    struct Case {
        std::string label;
        std::string reply;
        std::string expected;
    };
    // The expiry must lie after the clock's time and at most 605 s ahead, with 605 itself allowed.
    // The code is twelve hexadecimal digits in upper case. Capabilities must be the requested ones
    // in whatever order, with none added, dropped or repeated. A name the client does not know
    // fails earlier, while decoding, and so has a different outcome.
    const std::vector<Case> cases = {
        {"exactly 605 s ahead", pendingJson(secondsAhead(605)), "ok"},
        {"605.5 s ahead", pendingJson(secondsAhead(605.5)), "invalidResponse"},
        {"expires now", pendingJson(secondsAhead(0)), "invalidResponse"},
        {"expired", pendingJson(secondsAhead(-1)), "invalidResponse"},
        {"far future", pendingJson("1e300"), "invalidResponse"},
        {"integer milliseconds", pendingJson("1772366700000"), "ok"},
        {"hexadecimal code", pendingJson(secondsAhead(600), "FEDCBA987654"), "ok"},
        {"lower-case code", pendingJson(secondsAhead(600), "0123456789ab"), "invalidResponse"},
        {"11-character code", pendingJson(secondsAhead(600), "0123456789A"), "invalidResponse"},
        {"code with G", pendingJson(secondsAhead(600), "0123456789AG"), "invalidResponse"},
        {"capabilities reordered",
         pendingJson(secondsAhead(600), "0123456789AB", R"(["scorekeeping","games.read"])"), "ok"},
        {"capability added",
         pendingJson(secondsAhead(600), "0123456789AB",
                     R"(["scorekeeping","games.read","youtube.end"])"),
         "invalidResponse"},
        {"capability dropped", pendingJson(secondsAhead(600), "0123456789AB", R"(["games.read"])"),
         "invalidResponse"},
        {"capability repeated",
         pendingJson(secondsAhead(600), "0123456789AB",
                     R"(["games.read","scorekeeping","games.read"])"),
         "invalidResponse"},
        {"malformed ticket",
         pendingJson(secondsAhead(600), "0123456789AB", R"(["games.read","scorekeeping"])",
                     "qod_" + testing::tokenBody),
         "invalidResponse"},
        {"unknown capability",
         pendingJson(secondsAhead(600), "0123456789AB", R"(["games.read","games.write"])"),
         "decodingFailed"},
    };
    for (const Case& each : cases) {
        // Setting the path again replaces the previous case's reply.
        standIn.on("POST", path("pair/begin"), StandInReply::json(each.reply));
        EXPECT_EQ(run(client.begin("Gym Mac", requested)), each.expected) << each.label;
    }
}

TEST_F(DeviceApprovalTest, EachCallCarriesItsOwnBearer) {
    const std::string reply = pendingJson(secondsAhead(600));
    standIn.on("POST", path("pair/begin"), StandInReply::json(reply));
    standIn.on("POST", path("device/upgrade"), StandInReply::json(reply));
    standIn.on("POST", path("pair/claim"), StandInReply::json(R"({"status":"pending"})"));
    // The credential holds one of the two requested capabilities, which makes the upgrade below a
    // valid request for more.
    const auto holding = credentialFor(standIn.origin(), schoolBinding(), {Capability::gamesRead});

    ASSERT_EQ(run(client.begin("Gym Mac", requested)), "ok");
    ASSERT_EQ(run(client.upgrade(holding, "Gym Mac", requested)), "ok");
    ASSERT_EQ(run(client.claim(pendingExpiringIn(600))), "ok");

    // A device that is only beginning has no token yet, so no Authorization header may be there at
    // all.
    EXPECT_FALSE(standIn.requestsTo(path("pair/begin"))[0].headers.contains("Authorization"));
    EXPECT_EQ(standIn.requestsTo(path("device/upgrade"))[0].headers.find("Authorization"),
              "Bearer " + testing::deviceToken);
    const auto claimed = standIn.requestsTo(path("pair/claim"));
    // The ticket travels in the header alone; the body stays an empty object.
    EXPECT_EQ(claimed[0].headers.find("Authorization"), "Bearer " + ticket);
    EXPECT_EQ(claimed[0].body, "{}");
}

TEST_F(DeviceApprovalTest, AnUpgradeAsksAgainForEverythingHeld) {
    // The reply fits the second call, which asks for both capabilities.
    standIn.on("POST", path("device/upgrade"),
               StandInReply::json(pendingJson(secondsAhead(600), "0123456789AB",
                                              R"(["games.read","broadcast.control"])")));
    const auto holding = credentialFor(standIn.origin(), schoolBinding(), {Capability::gamesRead});
    // Leaves out games.read, which the credential already holds, so the call is refused before it
    // is sent.
    EXPECT_EQ(run(client.upgrade(holding, "Gym Mac", {Capability::broadcastControl})),
              "invalidResponse");
    EXPECT_EQ(sentTo("device/upgrade"), 0u);
    EXPECT_EQ(run(client.upgrade(holding, "Gym Mac",
                                 {Capability::gamesRead, Capability::broadcastControl})),
              "ok");
    EXPECT_EQ(sentTo("device/upgrade"), 1u);
}

TEST_F(DeviceApprovalTest, AClaimIsCheckedBeforeItIsSent) {
    standIn.on("POST", path("pair/claim"), StandInReply::json(R"({"status":"pending"})"));
    // Correct in all but the ticket, so nothing else can cause the refusal.
    QuelvoOrganizationPending badTicket = pendingExpiringIn(600);
    badTicket.ticket = Secret("qoat_short");
    // An expiry equal to the clock's time already counts as expired. NaN has its own case because
    // comparisons such as < and > with it are false, so a check that only looks for values outside
    // the window would let it through.
    const std::vector<std::pair<std::string, QuelvoOrganizationPending>> refused = {
        {"expired", pendingExpiringIn(-0.001)},
        {"expires now", pendingExpiringIn(0)},
        {"beyond 605 s", pendingExpiringIn(605.5)},
        {"not finite", pendingExpiringIn(std::numeric_limits<double>::quiet_NaN())},
        {"malformed ticket", badTicket},
        {"no capabilities", pendingExpiringIn(600, {})},
        {"repeated capability",
         pendingExpiringIn(600, {Capability::gamesRead, Capability::gamesRead})},
    };
    for (const auto& [label, pending] : refused) {
        EXPECT_EQ(run(client.claim(pending)), "invalidResponse") << label;
    }
    EXPECT_EQ(sentTo("pair/claim"), 0u);
    // The window is the wall clock's: the same request goes out while it is still inside it.
    clock.set(now - 1s);
    // Half a second before the original time is half a second ahead of the clock now that it is
    // set back by one.
    EXPECT_EQ(run(client.claim(pendingExpiringIn(-0.5))), "ok");
    EXPECT_EQ(sentTo("pair/claim"), 1u);
}

TEST_F(DeviceApprovalTest, AClaimReplyIsStillWaitingApprovedOrRefused) {
    // Left open on purpose, without capabilities or the closing brace, so that the cases can
    // finish it in different ways.
    const std::string approved = R"({"status":"approved","token":")" + testing::deviceToken +
                                 R"(","deviceId":)" + deviceJson + R"(,"binding":)" + bindingJson;
    struct Case {
        std::string label;
        std::string reply;
        std::string expected;
    };
    // An expected value of "waiting" means that claim succeeded without a credential, and a list
    // of capabilities means that it returned one. The list keeps the reply's order, so
    // scorekeeping comes first in the reversed case. A pending reply may carry a null token but
    // not a capabilities field. The status is matched with its letter case.
    const std::vector<Case> cases = {
        {"pending", R"({"status":"pending"})", "waiting"},
        {"pending with a null token", R"({"status":"pending","token":null})", "waiting"},
        {"pending with capabilities", R"({"status":"pending","capabilities":[]})",
         "invalidResponse"},
        {"approved in reverse order",
         approved + R"(,"capabilities":["scorekeeping","games.read"]})", "scorekeeping,games.read"},
        {"approved for another organization",
         R"({"status":"approved","token":")" + testing::deviceToken + R"(","deviceId":)" +
             deviceJson + R"(,"binding":)" + otherBindingJson +
             R"(,"capabilities":["games.read","scorekeeping"]})",
         "invalidResponse"},
        {"approved without a device",
         R"({"status":"approved","token":")" + testing::deviceToken + R"(","binding":)" +
             bindingJson + R"(,"capabilities":["games.read","scorekeeping"]})",
         "invalidResponse"},
        {"approved with fewer capabilities", approved + R"(,"capabilities":["games.read"]})",
         "invalidResponse"},
        {"approved with a ticket for a token",
         R"({"status":"approved","token":")" + ticket + R"(","deviceId":)" + deviceJson +
             R"(,"binding":)" + bindingJson + R"(,"capabilities":["games.read","scorekeeping"]})",
         "invalidCredential"},
        {"status in another case", R"({"status":"Pending"})", "invalidResponse"},
        {"another status", R"({"status":"denied"})", "invalidResponse"},
        {"no status", R"({"token":null})", "decodingFailed"},
    };
    for (const Case& each : cases) {
        standIn.on("POST", path("pair/claim"), StandInReply::json(each.reply));
        // Kept whole instead of going through run, because the credential inside has to be looked
        // at.
        std::optional<Outcome<std::optional<QuelvoOrganizationCredential>>> outcome =
            runToEnd(executor, client.claim(pendingExpiringIn(600)));
        ASSERT_TRUE(outcome) << each.label;
        std::string result = outcomeName(outcome);
        // Reading the value throws the error of a failed claim. A vault error for an invalid
        // credential gets its own name here; other errors keep the name that outcomeName gave
        // them.
        try {
            const std::optional<QuelvoOrganizationCredential> credential = outcome->value();
            // Starts empty for a credential, so the loop can join the capability names with commas
            // and put none before the first.
            result = credential ? "" : "waiting";
            if (credential) {
                // The reply does not name a server; the credential has to carry the origin the
                // client talks to.
                EXPECT_EQ(credential->serverOrigin, standIn.origin()) << each.label;
                EXPECT_EQ(credential->token.reveal(), testing::deviceToken) << each.label;
                for (const Capability capability : credential->capabilities) {
                    result += (result.empty() ? "" : ",") + std::string(rawValue(capability));
                }
            }
        } catch (const RelayDeviceVaultError& error) {
            if (error.kind() == RelayDeviceVaultError::Kind::invalidCredential) {
                result = "invalidCredential";
            }
        } catch (...) {
        }
        EXPECT_EQ(result, each.expected) << each.label;
    }
}

TEST_F(DeviceApprovalTest, AnAcknowledgementMustSayTrue) {
    const auto credential = credentialFor(standIn.origin());
    // False is a valid reply that says no, while the number 1 is not a boolean and a missing field
    // cannot be read, so those two fail in decoding.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"acknowledged":true})", "ok"},
        {R"({"acknowledged":false})", "invalidResponse"},
        {R"({"acknowledged":1})", "decodingFailed"},
        {R"({})", "decodingFailed"},
    };
    for (const auto& [reply, expected] : cases) {
        standIn.on("POST", path("device/acknowledge"), StandInReply::json(reply));
        EXPECT_EQ(run(client.acknowledge(credential)), expected) << reply;
    }
    // Acknowledging is authorised by the device's token, no longer by the ticket.
    EXPECT_EQ(standIn.requestsTo(path("device/acknowledge"))[0].headers.find("Authorization"),
              "Bearer " + testing::deviceToken);
}

TEST_F(DeviceApprovalTest, AStatusReplyStaysWithinTheCredential) {
    // The organization's name is dumped through the JSON library, which quotes and escapes it; the
    // other parts are inserted as they are.
    const auto statusJson = [](const std::string& capabilities, const std::string& organization,
                               const std::string& binding = bindingJson,
                               const std::string& device = deviceJson) {
        return R"({"deviceId":)" + device + R"(,"binding":)" + binding + R"(,"capabilities":)" +
               capabilities + R"(,"organization":)" + nlohmann::json(organization).dump() + "}";
    };
    struct Case {
        std::string label;
        std::string reply;
        std::string expected;
    };
    // Unlike a pending reply, a status may list fewer capabilities than the credential holds, even
    // none, but no others and none twice. The organization's name may have up to 120 characters
    // and must not be blank. The other device's id differs only in its first character.
    const std::vector<Case> cases = {
        {"fewer capabilities", statusJson(R"(["games.read"])", "Northside High"), "ok"},
        {"none", statusJson("[]", "Northside High"), "ok"},
        {"name of 120 characters", statusJson("[]", std::string(120, 'n')), "ok"},
        {"one the credential lacks", statusJson(R"(["youtube.end"])", "Northside High"),
         "invalidResponse"},
        {"repeated", statusJson(R"(["games.read","games.read"])", "Northside High"),
         "invalidResponse"},
        {"name of 121 characters", statusJson("[]", std::string(121, 'n')), "invalidResponse"},
        {"name of spaces", statusJson("[]", "   "), "invalidResponse"},
        {"another organization", statusJson("[]", "Northside High", otherBindingJson),
         "invalidResponse"},
        {"another device",
         statusJson("[]", "Northside High", bindingJson,
                    R"("B1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D")"),
         "invalidResponse"},
    };
    for (const Case& each : cases) {
        standIn.on("POST", path("device/status"), StandInReply::json(each.reply));
        EXPECT_EQ(run(client.status(credentialFor(standIn.origin()))), each.expected) << each.label;
    }
}

TEST_F(DeviceApprovalTest, ACredentialOfAnotherServerOrDamagedIsRefusedBeforeAnyRequest) {
    // Valid in form but issued for another origin, so using it here would send its token to a
    // server it does not belong to.
    const auto elsewhere = credentialFor("https://127.0.0.1:1");
    EXPECT_EQ(run(client.status(elsewhere)), "unauthorized");
    EXPECT_EQ(run(client.acknowledge(elsewhere)), "unauthorized");
    EXPECT_EQ(run(client.upgrade(elsewhere, "Gym Mac", requested)), "unauthorized");
    // The server is right this time and only the token is malformed, so the error comes from the
    // credential check and not from the origin check.
    QuelvoOrganizationCredential damaged = credentialFor(standIn.origin());
    damaged.token = Secret("qod_short");
    const auto outcome = runToEnd(executor, client.status(damaged));
    ASSERT_TRUE(outcome);
    // The kind of the error matters here, so it is caught by type; a call that returns normally
    // reaches the failure line, and an exception of another type fails the test by escaping.
    try {
        outcome->value();
        ADD_FAILURE() << "a damaged credential was used";
    } catch (const RelayDeviceVaultError& error) {
        EXPECT_EQ(error.kind(), RelayDeviceVaultError::Kind::invalidCredential);
    }
    EXPECT_TRUE(standIn.requests().empty());
}

}  // namespace
}  // namespace quelvo
