/*
 * Checks the settings from which the game service and the streaming endpoints are made, both as
 * installed and as small JSON dictionaries written in the tests. The first two tests use the one
 * service behind QuelvoServices::game(), and the first also needs the installed settings to be
 * found. The others build their own configuration, and the last one follows replaced endpoints
 * through to PublishDestination::validated().
 */
#include "games/QuelvoServices.hpp"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "base/QuelvoError.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

TEST(QuelvoServices, TheGameServiceComesFromTheInstalledSettings) {
    const InfoDictionary info = InfoDictionary::installed();
    // An empty dictionary ends the test here and prints the path, since the comparisons below mean
    // nothing without installed values.
    ASSERT_FALSE(info.empty()) << InfoDictionary::installedPath();
    const GameServiceConfiguration& configuration = QuelvoServices::game().configuration();

    EXPECT_EQ(configuration.liveURL.text(), info.string("QuelvoGameServiceLiveURL"));
    EXPECT_EQ(configuration.sportsURL.text(), info.string("QuelvoGameServiceSportsURL"));
    EXPECT_EQ(configuration.livePublicKey.reveal(), info.string("QuelvoGameServiceLivePublicKey"));
    EXPECT_EQ(configuration.sportsPublicKey.reveal(),
              info.string("QuelvoGameServiceSportsPublicKey"));
    // Publishable keys: the 15-character prefix and 31 characters, sent only as "apikey".
    for (const Secret* key : {&configuration.livePublicKey, &configuration.sportsPublicKey}) {
        EXPECT_EQ(configuration.publishableKeyPrefix.size(), 15u);
        EXPECT_EQ(key->reveal().size(), 46u);
        EXPECT_TRUE(key->reveal().starts_with(configuration.publishableKeyPrefix));
    }
    const HttpsRequest request =
        QuelvoServices::game().tableRequest({GameService::Backend::sports, "schools", "id", {}});
    EXPECT_TRUE(request.url.starts_with("https://"));
    EXPECT_EQ(request.headers.find("apikey"), configuration.sportsPublicKey.reveal());
    EXPECT_FALSE(request.headers.contains("Authorization"));
}

TEST(QuelvoServices, IsMadeOnceWhateverThreadAsksFirst) {
    std::vector<std::future<const GameService*>> askers;
    for (int i = 0; i < 8; ++i) {
        // The async policy gives each asker its own thread. With the default policy a lambda could
        // be put off until get() and run on this thread, and no two askers would meet.
        askers.push_back(std::async(std::launch::async, [] { return &QuelvoServices::game(); }));
    }
    for (auto& asker : askers) EXPECT_EQ(asker.get(), &QuelvoServices::game());
}

TEST(GameServiceConfiguration, MissingSettingsSendNothing) {
    // The number 7 is not text, so the live URL reads as empty instead of throwing, and the key
    // that is not named at all is empty too.
    const GameServiceConfiguration configuration =
        GameServiceConfiguration::fromInfo(InfoDictionary(json{{"QuelvoGameServiceLiveURL", 7}}));
    EXPECT_EQ(configuration.liveURL.text(), "");
    EXPECT_TRUE(configuration.livePublicKey.empty());

    HttpsTransport transport;
    ManualExecutor executor;
    const GameService service(configuration, transport);
    std::optional<Outcome<LiveGame>> reported;
    service.score(Uuid::random(), executor,
                  [&](Outcome<LiveGame> game) { reported.emplace(game); });
    // The callback is delivered through the executor, which this thread has to drive. The
    // assertion must stop the test on a timeout, because reading the empty optional on the next
    // line would be undefined.
    ASSERT_TRUE(executor.runUntil([&] { return reported.has_value(); }, std::chrono::seconds(10)));
    // The failure travels inside the Outcome and is thrown when value() is called, not by score().
    EXPECT_THROW(reported->value(), HttpsFailure);
}

TEST(StreamingEndpoints, SettingsReplaceTheFieldsTheyName) {
    const StreamingEndpoints endpoints =
        StreamingEndpoints::fromInfo(InfoDictionary(json{{"QuelvoStreamingEndpoints",
                                                          {{"youtubeIngestHosts", {"Ingest.Test"}},
                                                           {"nfhsConsoleHost", 5},
                                                           {"nfhsStreamKeyPrefix", "tst"}}}}));
    // The list replaces the standard hosts instead of adding to them, and its entries are
    // lower-cased. The number given for nfhsConsoleHost is of the wrong type, so that field keeps
    // its standard value, as does the unnamed youtubeWatchHost.
    EXPECT_EQ(endpoints.youtubeIngestHosts, std::vector<std::string>{"ingest.test"});
    EXPECT_EQ(endpoints.nfhsStreamKeyPrefix, "tst");
    EXPECT_EQ(endpoints.nfhsConsoleHost, StreamingEndpoints::standard().nfhsConsoleHost);
    EXPECT_EQ(endpoints.youtubeWatchHost, StreamingEndpoints::standard().youtubeWatchHost);

    const PublishDestination destination = PublishDestination::validated(
        "rtmp://INGEST.test/live", Secret("key"), false, BroadcastProvider::youtube, endpoints);
    // This host has no "rtmp" label to change, so just the case, the scheme and the port differ
    // from the input.
    EXPECT_EQ(destination.server(), "rtmps://ingest.test:443/live");
    EXPECT_THROW(PublishDestination::validated("rtmp://a.rtmp.youtube.com/live2", Secret("key"),
                                               false, BroadcastProvider::youtube, endpoints),
                 QuelvoError);

    EXPECT_EQ(StreamingEndpoints::fromInfo(InfoDictionary()).youtubeIngestHosts,
              StreamingEndpoints::standard().youtubeIngestHosts);
}

}  // namespace
}  // namespace quelvo
