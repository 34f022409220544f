#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "RelayFixtures.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/RtmpStep.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSRelayContributionClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const Uuid& session = testing::relaySession;
const std::string scope = "relay-scope";
// Long and distinctive, so that finding it in a log line cannot be chance.
const std::string grantToken = "GrantTokenGrantTokenGrantTokenGrantToken_-7";
const std::string& application = testing::relayApplication;

// The relay end to end on loopback: the stand-in grants, nginx behind TLS ingests.
class RelayPublishTest : public peers::SecretStoreTest {
  protected:
    void SetUp() override {
        vault.save(RelayDeviceCredential(control, scope, testing::relayDeviceID,
                                         testing::relayNow + 1h, Secret(testing::relayDeviceToken)),
                   testing::relayNow);
        // Built here because the port comes from the running nginx. The handler below copies the
        // text, as it is called after SetUp has returned.
        const std::string ingest = "rtmps://127.0.0.1:" + ingestPort();
        standIn.on("POST", "/v1/input-grants", [ingest](const peers::StandInRequest&) {
            return peers::StandInReply::json(writeJson(testing::relayGrant(grantToken, ingest)));
        });
        client = std::make_shared<HTTPSRelayContributionClient>(
            RelayContributionConfiguration(control, ingest), scope, vault,
            HTTPSRelayContributionClient::defaultExchange(transport, executor), executor, clock);
    }
    void TearDown() override { vault.forget(control, scope); }

    std::string ingestPort() const {
        const std::string url = nginx.rtmpsURL(application);
        const std::size_t colon = url.rfind(':');
        return url.substr(colon + 1, url.find('/', colon) - colon - 1);
    }

    peers::NginxRtmpServer nginx{{.rtmps = true, .application = application}};
    peers::HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{testing::relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("publish")};
    RelayDeviceVault vault{storage};
    const Url control = *Url::parse(standIn.origin());
    std::shared_ptr<HTTPSRelayContributionClient> client;
};

TEST_F(RelayPublishTest, TheGrantsKeyPublishesToTheIngestAndIsNeverWrittenDown) {
    const auto granted = peers::runToEnd(executor, client->connection("40619", session, "input-7"));
    // Checks two things: that the task ran to its end, and that it ended with a connection and not
    // an error.
    ASSERT_TRUE(granted && granted->ok());
    const RelayContributionConnection connection = granted->value();

    auto log = std::make_shared<PrivateTransportLog>();
    RtmpClientConfiguration configuration;
    configuration.caFile = nginx.caCertificatePath();
    RtmpClient rtmp(configuration, log);
    // A step answers with its error, so false means success. Publishing has to wait for the
    // connect to be done.
    ASSERT_FALSE(peers::rtmpStep([&](RtmpClient::Done done) {
        rtmp.connect(connection.server, done);
    })) << nginx.errorLog();
    ASSERT_FALSE(peers::rtmpStep([&](RtmpClient::Done done) {
        rtmp.publish(connection.streamKey, {}, done);
    })) << nginx.errorLog();
    EXPECT_TRUE(rtmp.connected());
    peers::rtmpStep([&](RtmpClient::Done done) { rtmp.finish(done); });
    // nginx takes the name before "?" as the stream and the rest as its arguments.
    EXPECT_NO_THROW(nginx.waitForRecording("input-7", 10s)) << nginx.errorLog();

    std::ostringstream described;
    // The printed form is searched together with the log, since a connection could end up in a
    // message too.
    described << connection;
    std::vector<std::string> written = log->lines();
    written.push_back(described.str());
    for (const std::string& line : written) {
        EXPECT_EQ(line.find(grantToken), std::string::npos) << line;
        // Stricter than the redaction tested below: here not even the name of the argument may
        // appear.
        EXPECT_EQ(line.find("pass="), std::string::npos) << line;
    }
}

TEST(RelayTransportLog, AMediaLibrarysUrlKeepsNoCredential) {
    PrivateTransportLog log;
    // The secret ends at the closing quote, so the quote and the words after it must survive.
    log.write(TransportLogLevel::info,
              "Opening 'rtmps://ingest.test:443/quelvo/a/b/inputs/in?user=publisher&pass=" +
                  grantToken + "' for writing");
    // Here the secret ends at the next "&", and the key length behind it stays readable.
    log.write(TransportLogLevel::error,
              "srt://10.0.0.2:9000?mode=caller&passphrase=secretsecret&pbkeylen=16 failed");
    // "bypass=" merely ends like the argument's name and is left alone, and an empty value leaves
    // nothing to redact.
    log.write(TransportLogLevel::info, "bypass=1 pass=");
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "info: Opening 'rtmps://ingest.test:443/quelvo/a/b/inputs/"
              "in?user=publisher&pass=[redacted]' for writing");
    EXPECT_EQ(lines[1],
              "error: srt://10.0.0.2:9000?mode=caller&passphrase=[redacted]&pbkeylen=16 failed");
    EXPECT_EQ(lines[2], "info: bypass=1 pass=");
}

}  // namespace
}  // namespace quelvo
