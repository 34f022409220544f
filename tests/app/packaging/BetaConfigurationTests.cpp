#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "base/ByteEncoding.hpp"
#include "packaging/BetaConfiguration.hpp"

namespace quelvo::packaging_test {
namespace {

namespace beta = BetaConfiguration;
using nlohmann::json;

std::string keyOf(std::size_t bytes) {
    return base64::encode(Bytes(bytes, 7));
}

// A deployment's download host; the built-in one is no address a feed may have.
constexpr const char* downloadHost = "downloads.quelvo.test";

json candidate() {
    return {{"CFBundleIdentifier", beta::previewIdentifier},
            {"CFBundleVersion", "120"},
            {"QuelvoCandidateArchitecture", "x86_64"},
            {"QuelvoUpdateChannel", "candidate"},
            {beta::downloadHostKey, downloadHost},
            {beta::feedKey,
             "https://downloads.quelvo.test/downloads/quelvo/candidate/x86_64/appcast.xml"},
            {beta::signedFeedKey, true},
            {beta::verifyBeforeExtractionKey, true},
            {beta::publicKeyKey, keyOf(32)}};
}

InfoDictionary with(json object, const std::string& key, json value) {
    if (value.is_null()) {
        object.erase(key);
    } else {
        object[key] = std::move(value);
    }
    return InfoDictionary(std::move(object));
}

TEST(ValidFeedTest, OnlyAPublicHttpsAddressWithoutExtrasIsAFeed) {
    struct Case {
        std::optional<std::string> text;
        bool valid;
    };
    const Case cases[] = {
        {"https://updates.example.com/feed.xml", true},
        {"https://updates.example.com", true},
        {std::nullopt, false},
        {"http://updates.example.com/feed.xml", false},
        {"HTTPS://updates.example.com/feed.xml", false},
        {"https://user@updates.example.com/feed.xml", false},
        {"https://user:pass@updates.example.com/feed.xml", false},
        {"https://updates.example.com/feed.xml?", false},
        {"https://updates.example.com/feed.xml?x=1", false},
        {"https://updates.example.com/feed.xml#", false},
        {"https://localhost/feed.xml", false},
        {"https://LOCALHOST/feed.xml", false},
        {"https://LocalHost/feed.xml", false},
        {"https://127.0.0.1/feed.xml", false},
        {"https://feeds.invalid/feed.xml", false},
        {"https://feeds.INVALID/feed.xml", false},
        {"https://invalid/feed.xml", true},
        {"https:///feed.xml", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        EXPECT_EQ(beta::validFeed(c.text), c.valid);
    }
}

TEST(CandidateUpdaterTest, EveryRequirementIsNeededAndTheFirstMissedIsNamed) {
    const InfoDictionary valid(candidate());
    EXPECT_TRUE(beta::validCandidateUpdater(valid));
    EXPECT_EQ(beta::candidateUpdaterFailure(valid), std::nullopt);
    // The updater starts only for a feed that passes both rules.
    EXPECT_TRUE(beta::validFeed(valid.string(beta::feedKey)));
    const std::string feed =
        "https://downloads.quelvo.test/downloads/quelvo/candidate/x86_64/appcast.xml";
    const std::string notTheFeed = ", not \"" + feed + "\"";
    const std::string notAKey = "QuelvoUpdatePublicKey is not the Base64 text of a 32-byte key";
    struct Case {
        const char* key;
        json value;
        std::string reason;
    };
    const Case cases[] = {
        {"QuelvoCandidateArchitecture", "i386",
         "QuelvoCandidateArchitecture is \"i386\", not \"arm64\" or \"x86_64\""},
        {"QuelvoCandidateArchitecture", nullptr,
         "QuelvoCandidateArchitecture is missing, not \"arm64\" or \"x86_64\""},
        // The feed then names the other one.
        {"QuelvoCandidateArchitecture", "arm64",
         "QuelvoUpdateFeedURL is \"" + feed + "\", not \"" +
             "https://downloads.quelvo.test/downloads/quelvo/candidate/arm64/appcast.xml\""},
        {"QuelvoUpdateChannel", "beta", "QuelvoUpdateChannel is \"beta\", not \"candidate\""},
        {beta::downloadHostKey, nullptr,
         "QuelvoUpdateDownloadHost is missing, not the download host"},
        {beta::downloadHostKey, "mirror.quelvo.test",
         "QuelvoUpdateFeedURL is \"" + feed + "\", not \"" +
             "https://mirror.quelvo.test/downloads/quelvo/candidate/x86_64/appcast.xml\""},
        {beta::downloadHostKey, 443,
         "QuelvoUpdateDownloadHost is neither text nor true or false, not the download host"},
        {beta::feedKey, feed + "/", "QuelvoUpdateFeedURL is \"" + feed + "/\"" + notTheFeed},
        {beta::feedKey, "http" + feed.substr(5),
         "QuelvoUpdateFeedURL is \"http" + feed.substr(5) + "\"" + notTheFeed},
        {beta::signedFeedKey, false, "QuelvoUpdateRequiresSignedFeed is false, not true"},
        {beta::signedFeedKey, "true", "QuelvoUpdateRequiresSignedFeed is \"true\", not true"},
        {beta::verifyBeforeExtractionKey, nullptr,
         "QuelvoUpdateVerifiesBeforeExtraction is missing, not true"},
        {beta::publicKeyKey, keyOf(31), notAKey},
        {beta::publicKeyKey, keyOf(33), notAKey},
        {beta::publicKeyKey, keyOf(32) + "=", notAKey},
        {beta::publicKeyKey, "not base64 at all!", notAKey},
        {beta::publicKeyKey, 32, notAKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        const InfoDictionary info = with(candidate(), c.key, c.value);
        EXPECT_FALSE(beta::validCandidateUpdater(info));
        EXPECT_EQ(beta::candidateUpdaterFailure(info), c.reason);
    }
    EXPECT_FALSE(beta::validCandidateUpdater(InfoDictionary()));
}

TEST(CandidateUpdateTest, OnlyANewerArchiveOfThisArchitectureAndBuildIsAccepted) {
    const InfoDictionary info(candidate());
    const std::string base = "https://downloads.quelvo.test/downloads/quelvo/releases/";
    struct Case {
        std::optional<std::string> url;
        std::string version;
        std::optional<std::string> channel;
        bool accepted;
    };
    const Case cases[] = {
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz", "121", "candidate", true},
        {base + "Zorvanta-Quelvo-1.4.0-120-RC-x86_64.tar.gz", "120", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4.0-119-RC-x86_64.tar.gz", "119", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz", "12a", "candidate", false},
        // The name carries the build number, not the offered text.
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz", "0121", "candidate", true},
        {base + "Zorvanta-Quelvo-1.4.0-0121-RC-x86_64.tar.gz", "0121", "candidate", false},
        {"https://DOWNLOADS.quelvo.test/downloads/quelvo/releases/"
         "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz",
         "121", "candidate", true},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz", "121", "beta", false},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz", "121", std::nullopt, false},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-arm64.tar.gz", "121", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4.0-122-RC-x86_64.tar.gz", "121", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.dmg", "121", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4-121-RC-x86_64.tar.gz", "121", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz?", "121", "candidate", false},
        {base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz#x", "121", "candidate", false},
        {"https://downloads.quelvo.test:443/downloads/quelvo/releases/"
         "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz",
         "121", "candidate", false},
        {"http://downloads.quelvo.test/downloads/quelvo/releases/"
         "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz",
         "121", "candidate", false},
        {"https://mirror.example.com/downloads/quelvo/releases/"
         "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz",
         "121", "candidate", false},
        {std::nullopt, "121", "candidate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.value_or("(absent)") + " " + c.version);
        EXPECT_EQ(beta::acceptsCandidateUpdate(c.url, c.version, c.channel, info), c.accepted);
    }
    const std::string good = base + "Zorvanta-Quelvo-1.4.0-121-RC-x86_64.tar.gz";
    EXPECT_FALSE(beta::acceptsCandidateUpdate(good, "121", "candidate",
                                              with(candidate(), "CFBundleVersion", "1.2")));
    EXPECT_FALSE(beta::acceptsCandidateUpdate(good, "121", "candidate",
                                              with(candidate(), "CFBundleVersion", 120)));
}

TEST(InstalledInApplicationsTest, OnlyDirectlyInsideAnInstallRoot) {
    struct Case {
        const char* bundle;
        bool installed;
    };
    const Case cases[] = {
        {"/opt/zorvanta-quelvo", true},
        {"/opt/zorvanta-quelvo/", true},
        {"/home/coach/.local/opt/zorvanta-quelvo", true},
        {"/opt/tools/zorvanta-quelvo", false},
        {"/home/coach/.local/opt/old/zorvanta-quelvo", false},
        {"/home/coach/Downloads/zorvanta-quelvo", false},
        {"/media/coach/USB/zorvanta-quelvo", false},
        {"/opt/../tmp/zorvanta-quelvo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        EXPECT_EQ(beta::installedInApplications(c.bundle, "/home/coach"), c.installed);
    }
}

class SelfCheckTest : public ::testing::Test {
  protected:
    bool check(const InfoDictionary& info, bool privatePilot) const {
        return beta::bundleSelfCheck(info, privatePilot, [this](const std::string& path) {
            return present.count(path) > 0;
        });
    }
    static json beta() {
        return {{"CFBundleIdentifier", beta::previewIdentifier},
                {"QuelvoEmbeddedScoringEnabled", false}};
    }
    static json pilot() {
        return {{"CFBundleIdentifier", beta::previewIdentifier},
                {"QuelvoReleaseChannel", "private-next-pilot"},
                {"QuelvoEmbeddedScoringEnabled", true},
                {"QuelvoOrganizationConnectionsEnabled", true},
                {"QuelvoPrivateScoringPreviewHost", "quelvo-score-pilot1.preview.zorvanta.invalid"},
                {"QuelvoOrganizationScopes", json::array({school()})}};
    }
    static json school() {
        return {{"kind", "schools"},
                {"organization", "Zorvanta Demo School"},
                {"resourceID", "3F2A8C1E-5B7D-4E9A-8C6F-1D2E3F4A5B6C"},
                {"server", "https://organizations.zorvanta.invalid"}};
    }

    std::set<std::string> present{"kq-logo.png",
                                  "icons/zorvanta-quelvo.png",
                                  "Licenses/ffmpeg-LICENSE.txt",
                                  "Licenses/x264-LICENSE.txt",
                                  "Licenses/gtkmm-LICENSE.txt",
                                  "Licenses/SOURCE-NOTICE.txt",
                                  "LocalScorekeeper/index.html",
                                  "LocalScorekeeper/rules.js"};
};

TEST_F(SelfCheckTest, BetaBuildPassesOnlyWithEmbeddedScoringOff) {
    EXPECT_TRUE(check(InfoDictionary(beta()), false));
    EXPECT_FALSE(check(with(beta(), "QuelvoEmbeddedScoringEnabled", true), false));
    EXPECT_FALSE(check(with(beta(), "QuelvoEmbeddedScoringEnabled", nullptr), false));
    EXPECT_FALSE(check(with(beta(), "QuelvoEmbeddedScoringEnabled", "false"), false));
    EXPECT_FALSE(check(with(beta(), "CFBundleIdentifier", "invalid.zorvanta.Quelvo"), false));
    EXPECT_FALSE(check(InfoDictionary(), false));
}

TEST_F(SelfCheckTest, EveryCommonResourceIsRequired) {
    const std::set<std::string> all = present;
    for (const std::string& resource : all) {
        if (resource.rfind("LocalScorekeeper/", 0) == 0) continue;
        SCOPED_TRACE(resource);
        present = all;
        present.erase(resource);
        EXPECT_FALSE(check(InfoDictionary(beta()), false));
        EXPECT_FALSE(check(InfoDictionary(pilot()), true));
    }
}

TEST_F(SelfCheckTest, PrivatePilotRules) {
    EXPECT_TRUE(check(InfoDictionary(pilot()), true));
    // A beta build is no private pilot.
    EXPECT_FALSE(check(InfoDictionary(beta()), true));
    EXPECT_FALSE(check(with(pilot(), "QuelvoReleaseChannel", "beta"), true));
    EXPECT_FALSE(check(with(pilot(), "QuelvoOrganizationConnectionsEnabled", false), true));
    // With a feed, it must be the candidate feed.
    EXPECT_FALSE(check(with(pilot(), beta::feedKey, "https://updates.example.com/a.xml"), true));
    json withFeed = candidate();
    withFeed.update(pilot());
    EXPECT_TRUE(check(InfoDictionary(withFeed), true));
    present.erase("LocalScorekeeper/rules.js");
    EXPECT_FALSE(check(InfoDictionary(pilot()), true));
}

TEST_F(SelfCheckTest, APrivatePilotNeedsItsPreviewHostAndAnOrganizationScope) {
    json brokenScope = school();
    brokenScope.erase("server");
    struct Case {
        const char* key;
        json value;
    };
    const Case cases[] = {
        {"QuelvoPrivateScoringPreviewHost", nullptr},
        {"QuelvoPrivateScoringPreviewHost", "scores.zorvanta.invalid"},
        {"QuelvoPrivateScoringPreviewHost", true},
        {"QuelvoOrganizationScopes", nullptr},
        {"QuelvoOrganizationScopes", json::array()},
        {"QuelvoOrganizationScopes", json::array({school(), brokenScope})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        EXPECT_FALSE(check(with(pilot(), c.key, c.value), true));
    }
}

}  // namespace
}  // namespace quelvo::packaging_test
