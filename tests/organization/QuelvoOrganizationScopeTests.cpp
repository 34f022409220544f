#include "organization/QuelvoOrganizationScope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using Kind = QuelvoOrganizationBinding::Kind;

const std::string schoolID = "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c";

json entry(std::string name = "Northside High", std::string kind = "schools",
           std::string resource = schoolID, std::string server = "https://org.example.test") {
    return {{"organization", name}, {"kind", kind}, {"resourceID", resource}, {"server", server}};
}

InfoDictionary info(json scopes, json enabled = true) {
    json object = {{"QuelvoOrganizationConnectionsEnabled", enabled}};
    if (!scopes.is_null()) object["QuelvoOrganizationScopes"] = std::move(scopes);
    return InfoDictionary(std::move(object));
}

// Entries of distinct teams, each valid alone.
json teams(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", 100 + i);
        list.push_back(entry("Team " + std::to_string(i), "teams", id));
    }
    return list;
}

bool refused(const InfoDictionary& configuration) {
    try {
        QuelvoOrganizationScope::read(configuration);
        return false;
    } catch (const RelayPairingSetupFailure& failure) {
        return failure.code() == RelayPairingSetupError::invalidConfiguration;
    }
}

std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(QuelvoOrganizationScope, ConnectionsSwitchedOffReadAsNoScopesWhateverTheList) {
    const json valid = json::array({entry()});
    for (const json& enabled : {json(false), json("true"), json(1)}) {
        EXPECT_TRUE(QuelvoOrganizationScope::read(info(valid, enabled)).empty()) << enabled;
    }
    EXPECT_TRUE(
        QuelvoOrganizationScope::read(InfoDictionary(json{{"QuelvoOrganizationScopes", valid}}))
            .empty());
    EXPECT_TRUE(QuelvoOrganizationScope::read(InfoDictionary()).empty());
}

TEST(QuelvoOrganizationScope, EveryFaultOfTheListOrOneEntryRefusesTheWholeConfiguration) {
    json fifthKey = entry();
    fifthKey["colour"] = "red";
    json wrongIdKey = entry();
    wrongIdKey.erase("resourceID");
    wrongIdKey["resourceId"] = schoolID;
    json numericName = entry();
    numericName["organization"] = 7;
    json oneBadAmongGood = teams(3);
    oneBadAmongGood.insert(oneBadAmongGood.begin() + 1, entry("Bad", "Schools"));

    const std::vector<std::pair<std::string, json>> cases = {
        {"no list", json()},
        {"empty list", json::array()},
        {"not dictionaries", json::array({1, 2})},
        {"a dictionary, not a list", entry()},
        {"17 entries", teams(17)},
        {"a fifth key", json::array({fifthKey})},
        {"resourceId for resourceID", json::array({wrongIdKey})},
        {"name not a text", json::array({numericName})},
        {"name only spaces", json::array({entry("   \u3000")})},
        {"name with a tab", json::array({entry("North\tside")})},
        {"name with a line break", json::array({entry("Northside\n")})},
        {"name with a zero-width joiner", json::array({entry("North\u200Dside")})},
        {"name of 121 characters", json::array({entry(repeated("e\u0301", 121))})},
        {"kind with a capital", json::array({entry("N", "Schools")})},
        {"identifier not a UUID", json::array({entry("N", "schools", "6b0c8f3e")})},
        {"http server", json::array({entry("N", "schools", schoolID, "http://org.example.test")})},
        {"server with a path",
         json::array({entry("N", "schools", schoolID, "https://org.example.test/api")})},
        {"server with a lone ?",
         json::array({entry("N", "schools", schoolID, "https://org.example.test?")})},
        {"server with a lone #",
         json::array({entry("N", "schools", schoolID, "https://org.example.test#")})},
        {"server with a user",
         json::array({entry("N", "schools", schoolID, "https://admin@org.example.test")})},
        {"server on port 0",
         json::array({entry("N", "schools", schoolID, "https://org.example.test:0")})},
        {"one bad entry among good ones", oneBadAmongGood},
        {"one organization on two servers",
         json::array({entry("A", "schools", schoolID, "https://one.example.test"),
                      entry("B", "schools", schoolID, "https://two.example.test")})},
    };
    for (const auto& [label, scopes] : cases) EXPECT_TRUE(refused(info(scopes))) << label;
}

TEST(QuelvoOrganizationScope, ReadsUpToSixteenScopesInConfigurationOrder) {
    const std::vector<QuelvoOrganizationScope> scopes =
        QuelvoOrganizationScope::read(info(teams(16)));
    ASSERT_EQ(scopes.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(scopes[i].organization, "Team " + std::to_string(i));
}

TEST(QuelvoOrganizationScope, KeepsTheNameAsWrittenAndCountsUserPerceivedCharacters) {
    // 120 characters of "e" with a combining accent: 240 code points, 360 bytes.
    const std::string accented = repeated("e\u0301", 120);
    const auto scopes = QuelvoOrganizationScope::read(
        info(json::array({entry("  Northside  "), entry(accented, "teams")})));
    ASSERT_EQ(scopes.size(), 2u);
    EXPECT_EQ(scopes[0].organization, "  Northside  ");
    EXPECT_EQ(scopes[1].organization, accented);
}

TEST(QuelvoOrganizationScope, NormalisesTheServerToItsOrigin) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"HTTPS://Org.Example.TEST:443/", "https://org.example.test"},
        {"https://org.example.test:8443", "https://org.example.test:8443"},
        {"https://[::1]:8443/", "https://[::1]:8443"},
    };
    for (const auto& [written, origin] : cases) {
        const auto scopes = QuelvoOrganizationScope::read(
            info(json::array({entry("N", "schools", schoolID, written)})));
        ASSERT_EQ(scopes.size(), 1u) << written;
        EXPECT_EQ(scopes[0].server.text(), origin);
    }
}

TEST(QuelvoOrganizationScope, OneIdentifierMayBeBothASchoolAndATeam) {
    const auto scopes = QuelvoOrganizationScope::read(
        info(json::array({entry("School", "schools"), entry("Team", "teams")})));
    ASSERT_EQ(scopes.size(), 2u);
    EXPECT_EQ(scopes[0].binding.kind, Kind::schools);
    EXPECT_EQ(scopes[1].binding.kind, Kind::teams);
    EXPECT_EQ(scopes[0].binding.resourceId, scopes[1].binding.resourceId);
}

TEST(QuelvoOrganizationScope, TheFixtureSchoolAlwaysShowsItsFixedName) {
    const std::string fixture = "00000000-0000-4000-8000-000000000001";
    const auto scopes = QuelvoOrganizationScope::read(info(json::array(
        {entry("Configured name", "schools", fixture), entry("A team", "teams", fixture)})));
    ASSERT_EQ(scopes.size(), 2u);
    EXPECT_EQ(scopes[0].organization, organization::fixtureSchoolName);
    EXPECT_EQ(scopes[1].organization, "A team");
}

TEST(QuelvoOrganizationScope, IdentityAcceptanceAndAdministratorPages) {
    const auto scopes = QuelvoOrganizationScope::read(
        info(json::array({entry("School", "schools"),
                          entry("Team", "teams", schoolID, "https://org.example.test:8443")})));
    ASSERT_EQ(scopes.size(), 2u);
    const QuelvoOrganizationScope& school = scopes[0];
    const QuelvoOrganizationScope& team = scopes[1];

    EXPECT_EQ(school.id(), "schools:6B0C8F3E-2D4A-4F1B-9C7E-5A3D2E1F0B9C");
    EXPECT_EQ(school.id().size(), 44u);
    EXPECT_EQ(team.id().size(), 42u);

    EXPECT_TRUE(school.accepts(*Url::parse("https://ORG.example.test/")));
    EXPECT_TRUE(school.accepts(*Url::parse("https://org.example.test:443")));
    EXPECT_FALSE(school.accepts(*Url::parse("https://org.example.test:8443")));
    EXPECT_FALSE(school.accepts(*Url::parse("https://org.example.test/api")));
    EXPECT_TRUE(team.accepts(*Url::parse("HTTPS://org.example.test:8443/")));

    EXPECT_EQ(team.administratorURL().text(), std::string(organization::teamsSiteOrigin) + "/t/" +
                                                  schoolID + "/settings/quelvo-devices");
    EXPECT_EQ(school.administratorURL().text(),
              std::string(organization::adminSiteOrigin) +
                  "/settings?view=broadcasting&school=" + schoolID);
}

TEST(QuelvoOrganizationScope, ShippedConfigurationIsValidOnceSwitchedOn) {
    const InfoDictionary shipped = InfoDictionary::installed();
    ASSERT_TRUE(shipped.contains("QuelvoOrganizationScopes"));
    EXPECT_FALSE(shipped.boolean("QuelvoOrganizationConnectionsEnabled").value_or(true));
    json scopes = json::array();
    const auto entries = shipped.dictionaryArray("QuelvoOrganizationScopes");
    ASSERT_TRUE(entries);
    for (const InfoDictionary& each : *entries) {
        json one = json::object();
        for (const std::string& key : each.keys()) one[key] = *each.string(key);
        scopes.push_back(one);
    }
    EXPECT_FALSE(QuelvoOrganizationScope::read(info(scopes)).empty());
}

GameSession sessionOf(std::optional<Uuid> teamId, std::optional<SportsGame> event) {
    LiveGame game;
    game.id = *Uuid::parse("11111111-1111-4111-8111-111111111111");
    game.teamId = teamId;
    return {game, event,
            PublishDestination::validated("rtmps://a.rtmps.youtube.com:443/live2", Secret("k"),
                                          false, BroadcastProvider::youtube),
            *Url::parse("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), std::nullopt};
}

TEST(QuelvoOrganizationScope, SelectsTheScopeOfALoadedGame) {
    const Uuid org = *Uuid::parse(schoolID);
    const Uuid game = *Uuid::parse("11111111-1111-4111-8111-111111111111");
    const Uuid other = *Uuid::parse("22222222-2222-4222-8222-222222222222");
    const auto scopes = QuelvoOrganizationScope::read(info(
        json::array({entry("Team", "teams"), entry("School", "schools"),
                     entry("Second school", "schools", "33333333-3333-4333-8333-333333333333")})));
    const auto event = [&](std::optional<Uuid> school, std::optional<Uuid> linked) {
        SportsGame sports;
        sports.schoolId = school;
        sports.zorvantaGameId = linked;
        return sports;
    };
    const auto picked = [&](const GameSession& session) -> std::string {
        const auto scope = QuelvoOrganizationScope::select(scopes, session);
        return scope ? scope->organization : "none";
    };

    EXPECT_EQ(picked(sessionOf(org, std::nullopt)), "Team");
    EXPECT_EQ(picked(sessionOf(std::nullopt, std::nullopt)), "none");
    EXPECT_EQ(picked(sessionOf(other, std::nullopt)), "none");
    // With a school event only a schools scope counts, and only for an event linked to this game.
    EXPECT_EQ(picked(sessionOf(org, event(org, game))), "School");
    EXPECT_EQ(picked(sessionOf(org, event(org, std::nullopt))), "none");
    EXPECT_EQ(picked(sessionOf(org, event(org, other))), "none");
    EXPECT_EQ(picked(sessionOf(org, event(std::nullopt, game))), "none");
}

TEST(QuelvoOrganizationBinding, WritesLowerCaseAndReadsEitherCase) {
    const QuelvoOrganizationBinding binding{Kind::teams, *Uuid::parse(schoolID)};
    EXPECT_EQ(toJson(binding), (json{{"kind", "teams"}, {"resourceId", schoolID}}));
    const auto read = [](const std::string& text) {
        return decodeJson<QuelvoOrganizationBinding>(text, 1024);
    };
    EXPECT_EQ(read(R"({"kind":"teams","resourceId":"6B0C8F3E-2D4A-4F1B-9C7E-5A3D2E1F0B9C"})"),
              binding);
    for (const char* bad :
         {R"({"kind":"Teams","resourceId":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"})",
          R"({"kind":"teams"})", R"({"kind":"teams","resourceId":"not-a-uuid"})",
          R"({"kind":"teams","resourceID":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"})"}) {
        EXPECT_THROW(read(bad), JsonError) << bad;
    }
}

TEST(QuelvoOrganizationCapability, ReadsOnlyTheTableAndFailsAWholeListOnAnUnknownText) {
    EXPECT_EQ(organizationCapability("games.read"), QuelvoOrganizationCapability::gamesRead);
    EXPECT_EQ(organizationCapability("Games.Read"), std::nullopt);
    for (const QuelvoOrganizationCapability capability : allOrganizationCapabilities) {
        EXPECT_EQ(organizationCapability(rawValue(capability)), capability);
    }
    using List = std::vector<QuelvoOrganizationCapability>;
    EXPECT_EQ(
        decodeJson<List>(R"(["youtube.end","games.read"])", 1024),
        (List{QuelvoOrganizationCapability::youtubeEnd, QuelvoOrganizationCapability::gamesRead}));
    EXPECT_THROW(decodeJson<List>(R"(["games.read","games.write"])", 1024), JsonError);
}

}  // namespace
}  // namespace quelvo
