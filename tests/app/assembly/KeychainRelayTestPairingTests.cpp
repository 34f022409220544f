#include "assembly/KeychainRelayTestPairing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "app/model/ModelHarness.hpp"
#include "app/model/ScriptedEngine.hpp"
#include "base/JsonWriter.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/RelayTest.hpp"
#include "model/RelayTestPairing.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/PublishTarget.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/RtmpStep.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayFixtures.hpp"
#include "relay/RelayPairingPreferences.hpp"

namespace quelvo::model_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string scope = "kestrels-test";
// Searched for in files and in printed text, so it has to be something nothing else would write.
const std::string grantToken = "GrantTokenGrantTokenGrantTokenGrantToken_-7";

// The application's pairing, with the test's configuration pointing at loopback in place of
// the production relay that the build's own configuration must name.
class LoopbackRelayTest final : public RelayTestPairing {
  public:
    LoopbackRelayTest(std::shared_ptr<RelayTestPairing> pairing,
                      RelayOperatorConfiguration configuration)
        : pairing_(std::move(pairing)), configuration_(std::move(configuration)) {}

    // Ignores the dictionary and returns the fixed configuration. The other two calls are
    // forwarded, so the scope lookup and the client come from the real pairing.
    std::optional<RelayOperatorConfiguration> readConfiguration(const InfoDictionary&) override {
        return configuration_;
    }
    std::optional<std::string> pairedScope(const Url& server) override {
        return pairing_->pairedScope(server);
    }
    std::shared_ptr<RelayTestClient> makeClient(const RelayContributionConfiguration& contribution,
                                                const std::string& scopeID) override {
        return pairing_->makeClient(contribution, scopeID);
    }

  private:
    std::shared_ptr<RelayTestPairing> pairing_;
    RelayOperatorConfiguration configuration_;
};

// Every regular file under `folder` whose bytes hold `text`.
std::vector<fs::path> filesHolding(const fs::path& folder, const std::string& text) {
    // Collects matches in the order the directory walk yields them, which is unspecified. An
    // expected list with more than one path would need sorting first.
    std::vector<fs::path> holding;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps the bytes as stored, since recordings are searched as well as text
        // files.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.find(text) != std::string::npos) holding.push_back(entry.path());
    }
    return holding;
}

// The model's relay test over the application's pairing: the remembered scope in a settings
// file, the device credential in the real secret store, the relay control service played by
// the stand-in and the relay's ingest by nginx behind TLS.
class KeychainRelayTestPairingTest : public peers::SecretStoreTest {
  protected:
    KeychainRelayTestPairingTest() {
        const std::string ingest = "rtmps://127.0.0.1:" + ingestPort();
        standIn.on("POST", "/v1/resolve",
                   peers::StandInReply::json(writeJson(testing::relaySessionDocument())));
        // The handler runs long after this constructor has returned, so it holds its own copy of
        // the ingest address.
        standIn.on("POST", "/v1/input-grants", [ingest](const peers::StandInRequest&) {
            return peers::StandInReply::json(writeJson(testing::relayGrant(grantToken, ingest)));
        });
        // The credential's expiry is set relative to relayNow, so the model's clock has to stand
        // there too.
        harness.wallClock->set(testing::relayNow);
        // The harness gets its settings and recording folder here, before a test first asks it for
        // the model. Both lie under the temporary folder, which is what the later file search
        // covers.
        harness.defaults = defaults;
        harness.recordingRoot = folder.path() / "Videos" / "Zorvanta Quelvo";
        auto pairing =
            std::make_shared<KeychainRelayTestPairing>(KeychainRelayTestPairing::Dependencies{
                harness.main, transport, defaults, credentials, harness.wallClock});
        // The game code here is the one loadSettles() enters, and the scope is the one approve()
        // saves. They have to change together.
        harness.realRelayPairing = std::make_shared<LoopbackRelayTest>(
            pairing, RelayOperatorConfiguration{RelayContributionConfiguration(control, ingest),
                                                scope, "40619", 840});
    }
    // Removes the credential from the real secret store, where it would otherwise remain after the
    // test.
    ~KeychainRelayTestPairingTest() override { vault.forget(control, scope); }

    std::string ingestPort() const {
        const std::string url = nginx.rtmpsURL(testing::relayApplication);
        const std::size_t colon = url.rfind(':');
        return url.substr(colon + 1, url.find('/', colon) - colon - 1);
    }
    // Stores both halves of an approval: the credential, valid for an hour from the harness
    // clock's time, and the scope that leads to it. With either one absent the model reports that
    // access is not confirmed.
    void approve() {
        vault.save(RelayDeviceCredential(control, scope, testing::relayDeviceID,
                                         testing::relayNow + 1h, Secret(testing::relayDeviceToken)),
                   testing::relayNow);
        RelayPairingPreferences(control, *defaults).remember(scope);
    }

    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    std::optional<std::string> notice() { return notices().of(NoticeSource::relay); }
    // True means that loading has ended, not that it succeeded: a refused load settles as well.
    // Callers therefore look at the notice and the session afterwards.
    bool loadSettles() {
        broadcast().setGameCode("40619");
        model().loading().loadGame();
        return harness.settleUntil([&] { return !model().loading().gameLoading().get(); });
    }
    // The order matters: inputs are chosen and applied before the checks run, and the checks must
    // pass before readiness is confirmed and sending starts. A failed assertion leaves only this
    // helper, so the caller's next expectation has to notice it.
    void checkAndGoLive() {
        model().inputs().setVideoID("cam-1");
        model().inputs().setAudioID("mic-1");
        harness.runWithAppliedInputs();
        model().checks().runChecks();
        ASSERT_TRUE(harness.settleUntil([&] { return !checks().checksRunning().get(); }));
        ASSERT_TRUE(checks().checksPassed().get()) << checks().checkResult().get();
        model().checklist().confirmReadiness(false);
        EngineStatus status = harness.healthyStatus();
        // The engine reports a recording in progress before goLive() is called.
        status.recording = true;
        harness.report(status);
        model().output().goLive();
        ASSERT_TRUE(harness.settleUntil([&] { return !output().outputStarting().get(); }));
    }
    // What the publisher asks of its targets on its own thread before every connection.
    Outcome<PublishTarget> targetFromPublisherThread() {
        std::optional<Outcome<PublishTarget>> granted;
        // Takes its own copy of the source for the thread to call.
        PublishTargetSource targets = harness.publisher->targets;
        // The join only proves that the request was made. The answer may arrive later through the
        // harness, which is why it is awaited below. The callback writes to a local variable, so
        // this function must not return normally before it has run.
        std::thread([&, targets] {
            targets([&](Outcome<PublishTarget> outcome) { granted.emplace(std::move(outcome)); });
        }).join();
        if (!harness.settleUntil([&] { return granted.has_value(); })) {
            // An ASSERT cannot be used in a function that returns a value, so a missing grant ends
            // the test by exception.
            throw std::runtime_error("no grant");
        }
        return std::move(*granted);
    }

    // Declared first and so destroyed last, because the settings file and the recording folder lie
    // inside it.
    peers::TemporaryFolder folder;
    // Before the transport, which ends its running transfers on the harness executor as it goes.
    ModelHarness harness;
    peers::NginxRtmpServer nginx{{.rtmps = true, .application = testing::relayApplication}};
    peers::HttpsStandIn standIn;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    std::shared_ptr<const KeychainRelayCredentialStorage> credentials =
        std::make_shared<KeychainRelayCredentialStorage>(serviceName("relay-test"));
    // Works on the storage object that is also handed to the pairing, so what a test saves here is
    // what the pairing can read.
    RelayDeviceVault vault{*credentials};
    std::shared_ptr<DefaultsStore> defaults =
        std::make_shared<FileDefaultsStore>(folder.path() / "settings.json");
    const Url control = *Url::parse(standIn.origin());
};

// Follows one grant to its end: load, checks, start, target, connection, recording. The search for
// tokens comes last, when everything that could have written them has run.
TEST_F(KeychainRelayTestPairingTest, AnApprovedDevicePublishesTheGrantsKeyAndWritesItNowhere) {
    approve();
    ASSERT_TRUE(loadSettles());
    ASSERT_EQ(notice(), std::nullopt);
    ASSERT_TRUE(broadcast().relaySession().get());
    EXPECT_EQ(broadcast().relaySession().get()->sessionID, testing::relaySession);
    EXPECT_EQ(broadcast().relaySession().get()->title, "Kestrels rehearsal");

    checkAndGoLive();
    // The publisher was handed a source of targets to ask, and handed it exactly once.
    ASSERT_EQ(harness.publisher->callsStartingWith("targets").size(), 1u) << notice().value_or("");
    // The load, the checks and the start each asked the service again.
    EXPECT_EQ(standIn.requestsTo("/v1/resolve").size(), 3u);
    for (const peers::StandInRequest& request : standIn.requests()) {
        // The token is known to the pairing only through the secret store, so this header also
        // proves that the stored credential was read.
        EXPECT_EQ(request.headers.find("Authorization"), "Bearer " + testing::relayDeviceToken);
    }

    const Outcome<PublishTarget> granted = targetFromPublisherThread();
    ASSERT_TRUE(granted.ok());
    auto log = std::make_shared<PrivateTransportLog>();
    RtmpClientConfiguration configuration;
    // The ingest's certificate comes from the test's own authority, so the client has to be told
    // to accept it.
    configuration.caFile = nginx.caCertificatePath();
    RtmpClient rtmp(configuration, log);
    // The step yields a value when it fails, so false means success. Publishing needs the
    // connection made here.
    ASSERT_FALSE(peers::rtmpStep([&](RtmpClient::Done done) {
        rtmp.connect(granted.value().server, done);
    })) << nginx.errorLog();
    ASSERT_FALSE(peers::rtmpStep([&](RtmpClient::Done done) {
        rtmp.publish(granted.value().key, {}, done);
    })) << nginx.errorLog();
    // The result is not looked at; the proof that the stream arrived is the recording awaited
    // next.
    peers::rtmpStep([&](RtmpClient::Done done) { rtmp.finish(done); });
    const fs::path recording = nginx.waitForRecording("input-7", 10s);

    // Gathers the text a person might get to see: the transport log, the notice, the check result
    // and the target itself. Streaming the server and key is part of the test, as their printed
    // form must not show the token either.
    std::ostringstream written;
    for (const std::string& line : log->lines()) written << line << '\n';
    written << granted.value().server << ' ' << granted.value().key << '\n'
            << notice().value_or("") << '\n'
            << checks().checkResult().get() << '\n';
    EXPECT_EQ(written.str().find(grantToken), std::string::npos) << written.str();
    // What this program wrote: its settings and recording folders, and the stream it sent as the
    // ingest recorded it. The ingest's own logs are the service's, which is given the key.
    for (const std::string& secret : {grantToken, testing::relayDeviceToken}) {
        EXPECT_EQ(filesHolding(folder.path(), secret), std::vector<fs::path>{});
        EXPECT_EQ(filesHolding(recording.parent_path(), secret), std::vector<fs::path>{});
    }
    // The settings file was written: what it holds is the remembered scope, never a token.
    EXPECT_EQ(filesHolding(folder.path(), scope),
              std::vector<fs::path>{folder.path() / "settings.json"});
}

TEST_F(KeychainRelayTestPairingTest, WithoutTheApprovalTheTestAsksForItAndContactsNoService) {
    struct Case {
        const char* name;
        bool rememberScope;
        bool storeCredential;
    };
    // The rows share one fixture, and the second undoes what the first saved, so it does not
    // depend on starting from an empty store.
    for (const Case& missing : {Case{"no remembered scope", false, true},
                                Case{"no credential in the secret store", true, false}}) {
        SCOPED_TRACE(missing.name);
        if (missing.storeCredential) {
            approve();
            // approve() stored both halves; taking the scope back leaves a credential that nothing
            // points to.
            RelayPairingPreferences(control, *defaults).remember(std::nullopt);
        } else {
            // Removes the credential left by the row before, so that only the scope remains.
            vault.forget(control, scope);
            RelayPairingPreferences(control, *defaults).remember(scope);
        }
        ASSERT_TRUE(loadSettles());
        EXPECT_EQ(notice(), RelayTest::accessNotConfirmed);
        EXPECT_FALSE(broadcast().relaySession().get());
        EXPECT_TRUE(standIn.requests().empty());
    }
}

}  // namespace
}  // namespace quelvo::model_test
