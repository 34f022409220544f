/*
 * Checks how the relay's JSON answers become the server and stream key for publishing, and which
 * answers are refused. The grant tests start from one valid body, change a member, then decode it
 * and call connection(), which holds it against the configuration, session, input and time of the
 * caller. The session tests treat RelayResolvedSession::decode the same way, with the code that
 * was asked for. Two failures are kept apart: JsonError from the reader, and invalidResponse for a
 * body that breaks a rule. Time is the fixed relayNow, so expiry limits are tested to the
 * millisecond.
 */
#include "relay/RelayContributionGrant.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "RelayFixtures.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using testing::contributionErrorOf;
using testing::failsAsInvalidCredential;
using testing::relayNow;

constexpr auto invalidResponse = RelayContributionError::invalidResponse;

// Must already be in the accepted form: unlike the control address, an ingest origin is not
// normalised, and one with a capital letter is refused.
const std::string ingest = "rtmps://ingest.relay.test:443";
const Uuid& session = testing::relaySession;
// Mixes letters, digits, '_' and '-' at the one accepted length. Tests derive bad tokens from it,
// so a change here must keep both properties.
const std::string grantToken = "Tk3_Q9-zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz";

RelayContributionConfiguration configuration() {
    return RelayContributionConfiguration(*Url::parse("https://Control.relay.test/"), ingest);
}

// Expires 60,000 ms after relayNow, inside the 130-second limit, so a test that changes another
// member is not refused for its expiry.
json grantJson() {
    return testing::relayGrant(grantToken, ingest, 60'000);
}

RelayContributionGrant decodeGrant(const json& body) {
    return decodeJson<RelayContributionGrant>(writeJson(body), 8192);
}

// Runs decoding and connection() in one call, so the code returned may come from either step.
std::optional<RelayContributionError> refusalOf(const json& body) {
    return contributionErrorOf(
        [&] { decodeGrant(body).connection(configuration(), session, "input-7", relayNow); });
}

TEST(RelayContributionConfiguration, KeepsTheNormalisedControlOriginAndTheIngestAsGiven) {
    const RelayContributionConfiguration config = configuration();
    EXPECT_EQ(config.control().text(), "https://control.relay.test");
    EXPECT_EQ(config.origin(), ingest);
    // A control address with a path fails with the device vault's error, not with a contribution
    // error as a bad ingest does.
    EXPECT_TRUE(failsAsInvalidCredential([] {
        RelayContributionConfiguration(*Url::parse("https://control.relay.test/v1"), ingest);
    }));
}

TEST(RelayContributionConfiguration, RefusesEveryIngestOriginOutsideItsForm) {
    // Four labels of 63 characters, then one that makes the origin 300 bytes long.
    const std::string longHost = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                 std::string(63, 'c') + "." + std::string(63, 'd') + "." +
                                 std::string(32, 'e');
    // Upper limits that still pass: port 65535, labels of 63 characters, and 8 + 288 + 4 = 300
    // bytes for scheme, host and port.
    for (const std::string& origin :
         {std::string("rtmps://ingest-1.relay.test:65535"), "rtmps://" + longHost + ":443"}) {
        EXPECT_NO_THROW(RelayContributionConfiguration(*Url::parse("https://c.test"), origin))
            << origin;
    }
    // Each origin breaks one rule. A port runs from 1 to 65535 without leading zeros, and a host
    // needs at least two labels, none empty, none over 63 characters and none starting with a
    // hyphen. The last origin adds one 'e': its final label is only 33 long, so the total of 301
    // bytes is what refuses it.
    for (const std::string& origin :
         {std::string("rtmps://localhost:443"), std::string("rtmps://ingest.relay.test:0"),
          std::string("rtmps://ingest.relay.test:65536"),
          std::string("rtmps://ingest.relay.test:0443"),
          std::string("rtmps://ingest.relay.test:00001"),
          std::string("rtmps://Ingest.relay.test:443"),
          std::string("rtmps://ingest.relay.test:443/app"),
          std::string("rtmps://user@ingest.relay.test:443"),
          std::string("rtmp://ingest.relay.test:443"), std::string("rtmps://ingest.relay.test"),
          std::string("rtmps://ingest..relay.test:443"),
          std::string("rtmps://-ingest.relay.test:443"),
          "rtmps://" + std::string(64, 'a') + ".test:443", "rtmps://" + longHost + "e:443"}) {
        EXPECT_EQ(contributionErrorOf([&] {
                      RelayContributionConfiguration(*Url::parse("https://c.test"), origin);
                  }),
                  invalidResponse)
            << origin;
    }
}

TEST(RelayContributionGrant, AValidGrantBecomesTheServerAndStreamKey) {
    // The grant's path is cut at its last slash: what comes before follows the ingest origin in
    // the server, and the input's id opens the stream key.
    const RelayContributionConnection connection =
        decodeGrant(grantJson()).connection(configuration(), session, "input-7", relayNow);
    EXPECT_EQ(connection.server, ingest + "/quelvo/live-1/" + session.lowerText() + "/inputs");
    EXPECT_EQ(connection.streamKey.reveal(), "input-7?user=publisher&pass=" + grantToken);

    // The stream key contains the token as its password, so printing a connection, for example
    // into a log, must not reveal it.
    std::ostringstream printed;
    printed << connection;
    EXPECT_EQ(printed.str().find(grantToken), std::string::npos);
    EXPECT_NE(printed.str().find("[redacted]"), std::string::npos);

    // The session as the path writes it, upper-case digits included.
    json upper = grantJson();
    upper["path"] = "quelvo/live-1/" + session.upperText() + "/inputs/input-7";
    // The session is matched without regard to case, but the server repeats the path's own
    // spelling. Rebuilding it from the parsed Uuid would give lower case and fail here.
    EXPECT_EQ(decodeGrant(upper).connection(configuration(), session, "input-7", relayNow).server,
              ingest + "/quelvo/live-1/" + session.upperText() + "/inputs");
}

TEST(RelayContributionGrant, IsValidForAtMost130SecondsAfterNow) {
    // Both ends matter: an expiry equal to now is already too late, while exactly 130,000 ms ahead
    // is still accepted. The last row gives seconds instead of milliseconds, about 1.798 billion
    // against a now of 1.798 trillion, so it counts as long expired.
    const double now = millisecondsSince1970(relayNow);
    for (const auto& [expiresAt, accepted] :
         std::vector<std::pair<double, bool>>{{now + 130'000, true},
                                              {now + 1, true},
                                              {now + 130'001, false},
                                              {now, false},
                                              {now - 1, false},
                                              {(now + 60'000) / 1000, false}}) {
        json grant = grantJson();
        grant["expiresAt"] = expiresAt;
        EXPECT_EQ(refusalOf(grant), accepted ? std::nullopt : std::optional(invalidResponse))
            << expiresAt - now;
    }
}

TEST(RelayContributionGrant, RefusesAGrantForAnotherRequestOrOfAnotherForm) {
    const std::string path = "quelvo/live-1/" + session.lowerText() + "/inputs/input-7";
    // Each row spoils one member of an otherwise valid grant. The last three tokens drop the first
    // character and append another, so the length stays right and only the alphabet can refuse
    // them. The path rows show that the whole path is checked, including its case, outer slashes,
    // session and input, even when the separate sessionId and inputId members are correct.
    const std::vector<std::pair<std::string, json>> changes = {
        {"token", grantToken.substr(1)},
        {"token", grantToken + "a"},
        {"token", grantToken.substr(1) + "="},
        {"token", grantToken.substr(1) + "."},
        {"token", grantToken.substr(1) + "+"},
        {"sessionId", Uuid::random().lowerText()},
        {"inputId", "input-8"},
        {"role", "backup"},
        {"contributionOrigin", "rtmps://other.relay.test:443"},
        {"path", "/" + path},
        {"path", path + "/"},
        {"path", "Quelvo" + path.substr(6)},
        {"path", "quelvo/live-1/" + Uuid::random().lowerText() + "/inputs/input-7"},
        {"path", "quelvo/live.1/" + session.lowerText() + "/inputs/input-7"},
        {"path", "quelvo/live-1/" + session.lowerText() + "/input/input-7"},
        {"path", "quelvo/live-1/" + session.lowerText() + "/inputs/input-8"},
    };
    for (const auto& [key, value] : changes) {
        json grant = grantJson();
        grant[key] = value;
        EXPECT_EQ(refusalOf(grant), invalidResponse) << key << " " << value;
    }
}

TEST(RelayContributionGrant, RequiresEveryMemberAndAGenerationOfEitherForm) {
    // A missing member is the reader's JsonError, not invalidResponse, while an unknown member is
    // ignored. The session document below is stricter and refuses extras.
    for (const char* key : {"token", "expiresAt", "sessionId", "inputId", "role", "path",
                            "contributionOrigin", "generation"}) {
        json grant = grantJson();
        grant.erase(key);
        EXPECT_THROW(decodeGrant(grant), JsonError) << key;
    }
    json extra = grantJson();
    extra["note"] = "ignored";
    EXPECT_NO_THROW(decodeGrant(extra));

    // A generation is a whole number from 1 to 2^53 - 1, the range in which a double holds each
    // integer exactly, or a UUID string.
    for (const json& generation :
         {json(1), json(9'007'199'254'740'991LL), json(session.upperText())}) {
        json grant = grantJson();
        grant["generation"] = generation;
        EXPECT_NO_THROW(decodeGrant(grant)) << generation;
    }
    for (const json& generation : {json(0), json(-1), json(9'007'199'254'740'992LL), json(1.5),
                                   json("7"), json(nullptr), json::array()}) {
        json grant = grantJson();
        grant["generation"] = generation;
        // A null generation fails in the reader, as an absent one does. The other bad values get
        // past it and break the rule on generations.
        if (generation.is_null()) {
            EXPECT_THROW(decodeGrant(grant), JsonError);
            continue;
        }
        // Only decoding runs here, so the generation is checked before connection() is ever
        // called.
        EXPECT_EQ(contributionErrorOf([&] { decodeGrant(grant); }), invalidResponse) << generation;
    }
}

json sessionJson() {
    return testing::relaySessionDocument();
}

// The second argument is the code that was asked for; a document carrying another code, such as
// "40618", is refused.
std::optional<RelayContributionError> sessionRefusal(const json& document) {
    return contributionErrorOf([&] { RelayResolvedSession::decode(writeJson(document), "40619"); });
}

TEST(RelayResolvedSession, ReadsTheNineMembersAndKeepsTheTitleAsReceived) {
    // Differs from the fixture in ways that must be accepted: the other routing value, an
    // upper-case session id and a title with outer spaces, which are not trimmed.
    json spaced = sessionJson();
    spaced["title"] = "  Kestrels  ";
    spaced["routing"] = "local-prototype";
    spaced["sessionId"] = session.upperText();
    const RelayResolvedSession resolved = RelayResolvedSession::decode(writeJson(spaced), "40619");
    EXPECT_EQ(resolved.sessionID, session);
    EXPECT_EQ(resolved.code, "40619");
    EXPECT_EQ(resolved.title, "  Kestrels  ");
    EXPECT_EQ(resolved.inputID, "input-7");
}

TEST(RelayResolvedSession, RefusesADocumentOutsideItsForm) {
    // Both helpers edit a fresh copy, so each refused document has a single defect.
    const auto with = [](const std::string& key, json value) {
        json document = sessionJson();
        document[key] = std::move(value);
        return document;
    };
    const auto without = [](const std::string& key) {
        json document = sessionJson();
        document.erase(key);
        return document;
    };
    // The form is closed: extra and missing members are refused alike, also inside an input. There
    // must be exactly one input, with the role "program" and an id free of slashes. A title may
    // have outer spaces but not consist of them, and control or zero-width characters are refused.
    const std::vector<json> refused = {
        with("extra", 1),
        without("score"),
        without("watchUrl"),
        with("schemaVersion", 2),
        with("schemaVersion", "1"),
        with("code", "40618"),
        with("mode", "direct"),
        with("sessionId", "not-a-uuid"),
        with("title", "   "),
        with("title", "Kestrels\tB"),
        with("title", "Kestrels\nB"),
        with("title", "K\u200Bestrels"),
        with("title", std::string(801, 't')),
        with("inputs", json::array()),
        with("inputs",
             json::array({{{"id", "a"}, {"role", "program"}}, {{"id", "b"}, {"role", "program"}}})),
        with("inputs", json::array({{{"id", "a"}, {"role", "program"}, {"x", "y"}}})),
        with("inputs", json::array({{{"id", "a"}, {"role", "camera"}}})),
        with("inputs", json::array({{{"id", "a/b"}, {"role", "program"}}})),
        with("routing", "production"),
    };
    for (const json& document : refused) {
        EXPECT_EQ(sessionRefusal(document), invalidResponse) << document.dump();
    }
    // Shows the limit from the accepted side: 800 characters pass where 801 failed above.
    EXPECT_EQ(sessionRefusal(with("title", std::string(800, 't'))), std::nullopt);
    // The score may be null or an object, but the member itself has to be present.
    EXPECT_EQ(sessionRefusal(with("score", json::object())), std::nullopt);
}

TEST(RelayResolvedSession, ARepeatedKeyOrABodyThatIsNotJsonFailsInTheReader) {
    std::string doubled = writeJson(sessionJson());
    // Inserted just after the opening brace. The repeated code has the same value as the first, so
    // the repetition alone causes the failure.
    doubled.insert(1, R"("code":"40619",)");
    EXPECT_THROW(RelayResolvedSession::decode(doubled, "40619"), JsonError);
    EXPECT_THROW(RelayResolvedSession::decode("<html>", "40619"), JsonError);
}

}  // namespace
}  // namespace quelvo
