#include <gtest/gtest.h>

#include <string>

#include "scoring/ScorekeeperNavigation.hpp"

namespace quelvo {
namespace {

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const std::string gameLower = "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";
const std::string gameUpper = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";
const std::string otherGame = "7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";
const std::string live = "https://live.zorvanta.invalid";

bool allows(const std::string& text) {
    const auto url = Url::parse(text);
    EXPECT_TRUE(url) << text;
    return url && ScorekeeperNavigation::allows(*url, game);
}

TEST(ScorekeeperNavigationTest, GameURLWritesTheIdentifierInLowerCase) {
    const Uuid upper = *Uuid::parse(gameUpper);
    EXPECT_EQ(ScorekeeperNavigation::gameURL(upper, "example.test").text(),
              "https://example.test/game/" + gameLower + "/scorekeeper");
    EXPECT_TRUE(ScorekeeperNavigation::allows(
        ScorekeeperNavigation::gameURL(game, ScorekeeperNavigation::liveHost), game));
}

TEST(ScorekeeperNavigationTest, SecureNeedsExactlyHttpsTheHostPort443AndNoUser) {
    struct Case {
        std::string url;
        bool secure;
    };
    const Case cases[] = {
        {"https://live.zorvanta.invalid/x", true},
        {"https://LIVE.Zorvanta.invalid/x", true},
        {"https://live.zorvanta.invalid:443/x", true},
        {"http://live.zorvanta.invalid/x", false},
        {"HTTPS://live.zorvanta.invalid/x", false},
        {"https://live.zorvanta.invalid:8443/x", false},
        {"https://user@live.zorvanta.invalid/x", false},
        {"https://user:secret@live.zorvanta.invalid/x", false},
        {"https://other.zorvanta.invalid/x", false},
        {"https://live.zorvanta.invalid.evil.test/x", false},
        {"/game/x", false},
    };
    for (const Case& c : cases) {
        const auto url = Url::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(ScorekeeperNavigation::secure(*url, "live.zorvanta.invalid"), c.secure) << c.url;
    }
}

TEST(ScorekeeperNavigationTest, AllowsFollowsTheSegmentTable) {
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {"/sign-in", true},
        {"/auth/callback", true},
        {"/privacy", true},
        {"/terms", true},
        {"/terms/", false},
        {"/game/" + gameLower, true},
        {"/game/" + gameUpper, true},
        {"/game/" + gameLower + "/", true},
        {"//game//" + gameLower + "//scorekeeper", true},
        {"/game/" + gameLower + "/scorekeeper", true},
        {"/game/" + gameUpper + "/scorekeeper", true},
        {"/game/" + gameLower + "/scorekeeper/anything", true},
        {"/game/" + gameLower + "/handoff/token", true},
        {"/game/" + gameLower + "/handoff", false},
        {"/game/" + gameLower + "/stats", false},
        {"/game/" + gameLower + "/stats/x", false},
        {"/game/" + gameLower + "/scorekeeper/a/b", false},
        {"/game/" + otherGame + "/scorekeeper", false},
        {"/game/not-a-uuid/scorekeeper", false},
        {"/share/scorekeeper/" + gameLower + "/code", true},
        {"/share/scorekeeper/" + gameLower, false},
        {"/share/scorekeeper/" + otherGame + "/code", false},
        {"/share/scorekeeper/" + gameLower + "/code/more", false},
        {"/game", false},
        {"/", false},
        {"", false},
        {"/games/" + gameLower, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allows(live + c.path), c.allowed) << c.path;
    }
}

TEST(ScorekeeperNavigationTest, AllowsNeedsTheLiveHostAndIgnoresQueryAndFragment) {
    const std::string page = "/game/" + gameLower + "/scorekeeper";
    EXPECT_TRUE(allows(live + page + "?tab=plays#top"));
    EXPECT_TRUE(allows("https://live.zorvanta.invalid:443" + page));
    EXPECT_FALSE(allows("http://live.zorvanta.invalid" + page));
    EXPECT_FALSE(allows("https://live.zorvanta.invalid:8443" + page));
    EXPECT_FALSE(allows("https://someone@live.zorvanta.invalid" + page));
    EXPECT_FALSE(allows("https://elsewhere.test/sign-in"));
    EXPECT_FALSE(allows("https://elsewhere.test/terms"));
}

std::string signIn(const std::string& query) {
    return "https://auth.zorvanta.invalid/auth/v1/verify?" + query;
}

TEST(ScorekeeperNavigationTest, AccessURLTakesThisGamesLinksTrimmed) {
    const std::string link = live + "/game/" + gameLower + "/scorekeeper";
    const auto accepted = ScorekeeperNavigation::accessURL("  " + link + "\n", game);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->text(), link);
    const std::string share = live + "/share/scorekeeper/" + gameLower + "/abc";
    EXPECT_EQ(ScorekeeperNavigation::accessURL(share, game)->text(), share);
    EXPECT_FALSE(ScorekeeperNavigation::accessURL(live + "/game/" + otherGame, game));
    EXPECT_FALSE(ScorekeeperNavigation::accessURL("not a url at all ::", game));
    EXPECT_FALSE(ScorekeeperNavigation::accessURL("", game));
}

TEST(ScorekeeperNavigationTest, AccessURLTakesOnlyASignInLinkBackToTheLiveCallback) {
    const std::string good = signIn(
        "token=abc&type=magiclink&redirect_to=https%3A%2F%2Flive.zorvanta.invalid%2Fauth%"
        "2Fcallback");
    const auto accepted = ScorekeeperNavigation::accessURL("\t" + good + " ", game);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->text(), good);

    const std::string refused[] = {
        signIn("redirect_to=https://live.zorvanta.invalid/auth/callback&redirect_to=https://"
               "live.zorvanta.invalid/auth/callback"),
        signIn("token=abc"),
        signIn("redirect_to=https://other.test/auth/callback"),
        signIn("redirect_to=http://live.zorvanta.invalid/auth/callback"),
        signIn("redirect_to=https://live.zorvanta.invalid/auth/callback/"),
        signIn("redirect_to=https://live.zorvanta.invalid/sign-in"),
        signIn("redirect_to"),
        "https://auth.zorvanta.invalid/auth/v1/verify",
        "https://auth.zorvanta.invalid/auth/v1/other?redirect_to=https://live.zorvanta.invalid/"
        "auth/callback",
        "http://auth.zorvanta.invalid/auth/v1/verify?redirect_to=https://live.zorvanta.invalid/"
        "auth/callback",
        "https://auth.zorvanta.invalid:444/auth/v1/verify?redirect_to=https://"
        "live.zorvanta.invalid/auth/callback",
    };
    for (const std::string& link : refused) {
        EXPECT_FALSE(ScorekeeperNavigation::accessURL(link, game)) << link;
    }
}

}  // namespace
}  // namespace quelvo
