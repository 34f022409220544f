// Time from "resolve relay session code" to the first packet the nginx ingest accepts, on
// loopback: the relay contribution client resolves the code ("v1/resolve"), asks for a grant
// ("v1/input-grants") under the device credential read from the secret store, and our RTMP
// client connects over TLS and publishes at the grant's path until nginx starts the stream.
// Beside it, in the same run and against the same nginx: the same connect and publish with a
// fixed key, so that the difference is our resolve path. 20 runs each; median and p99 wall time
// and this process's CPU per run (getrusage; the stand-in runs in a child process and nginx in
// its own). Run it under scripts/with-test-session, which provides the secret store.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <future>
#include <stdexcept>

#include "ExchangeFigures.hpp"
#include "StandInProcess.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSRelayContributionClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {
namespace {

using bench::measure;
using bench::report;
using namespace std::chrono_literals;

constexpr int runs = 20;
const Uuid session = *Uuid::parse("0b6c7d8e-9f10-4a2b-8c3d-4e5f60718293");
const std::string application = "quelvo/live-1/" + session.lowerText() + "/inputs";
const std::string scope = "relay-bench";
const std::string grantToken = "GrantTokenGrantTokenGrantTokenGrantToken_-7";

std::string sessionDocument() {
    return writeJson({{"schemaVersion", 1},
                      {"sessionId", session.lowerText()},
                      {"title", "Bench"},
                      {"code", "40619"},
                      {"mode", "cloud-relay"},
                      {"score", nullptr},
                      {"watchUrl", nullptr},
                      {"inputs", nlohmann::json::array({{{"id", "input-7"}, {"role", "program"}}})},
                      {"routing", "isolated-rehearsal"}});
}

void waitFor(const std::function<void(RtmpClient::Done)>& start) {
    auto promise = std::make_shared<std::promise<std::exception_ptr>>();
    start([promise](Outcome<void> outcome) { promise->set_value(outcome.error()); });
    auto future = promise->get_future();
    if (future.wait_for(30s) != std::future_status::ready || future.get()) {
        throw std::runtime_error("the ingest did not accept the stream");
    }
}

template <class T>
T runOnMain(ManualExecutor& executor, Task<T> task) {
    std::optional<Outcome<T>> result;
    spawn(executor, std::move(task),
          [&](Outcome<T> outcome) { result.emplace(std::move(outcome)); });
    executor.runUntil([&] { return result.has_value(); }, 30s);
    if (!result || !result->ok()) throw std::runtime_error("a relay request failed");
    return std::move(*result).value();
}

void RelayResolveToFirstPacket(benchmark::State& state) {
    peers::NginxRtmpServer nginx({.rtmps = true, .application = application});
    const std::string url = nginx.rtmpsURL(application);
    const std::string ingest = url.substr(0, url.find('/', std::string("rtmps://").size()));
    const bench::StandInProcess standIn([ingest](peers::HttpsStandIn& server) {
        server.on("POST", "/v1/resolve", peers::StandInReply::json(sessionDocument()));
        server.on("POST", "/v1/input-grants", [ingest](const peers::StandInRequest&) {
            return peers::StandInReply::json(writeJson(
                {{"token", grantToken},
                 {"expiresAt", millisecondsSince1970(std::chrono::system_clock::now()) + 120'000},
                 {"sessionId", session.lowerText()},
                 {"inputId", "input-7"},
                 {"role", "program"},
                 {"path", application + "/input-7"},
                 {"contributionOrigin", ingest},
                 {"generation", 1}}));
        });
    });

    ManualExecutor executor;
    SystemWallClock clock;
    HttpsTransport transport(HttpsTransport::Configuration{standIn.caFile()});
    const KeychainRelayCredentialStorage storage("org.zorvanta.Quelvo.bench.relay");
    const RelayDeviceVault vault(storage);
    const Url control = *Url::parse(standIn.origin());
    vault.save(
        RelayDeviceCredential(control, scope, *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"),
                              clock.now() + 1h,
                              Secret(std::string(relay::deviceTokenPrefix) + std::string(43, 'D'))),
        clock.now());
    const auto client = std::make_shared<HTTPSRelayContributionClient>(
        RelayContributionConfiguration(control, ingest), scope, vault,
        HTTPSRelayContributionClient::defaultExchange(transport, executor), executor, clock);

    RtmpClientConfiguration configuration;
    configuration.caFile = nginx.caCertificatePath();
    const auto publish = [&](const std::string& server, const Secret& key) {
        RtmpClient rtmp(configuration, std::make_shared<PrivateTransportLog>());
        waitFor([&](RtmpClient::Done done) { rtmp.connect(server, done); });
        waitFor([&](RtmpClient::Done done) { rtmp.publish(key, {}, done); });
        rtmp.close();
    };
    const auto relayRun = [&] {
        const RelayResolvedSession resolved = runOnMain(executor, client->resolve("40619"));
        const RelayContributionConnection connection = runOnMain(
            executor, client->connection(resolved.code, resolved.sessionID, resolved.inputID));
        publish(connection.server, connection.streamKey);
    };
    const auto fixedKeyRun = [&] { publish(url, Secret("input-7")); };

    for (auto _ : state) {
        report(state, "relay_resolve_and_publish", measure(runs, RUSAGE_SELF, relayRun));
        report(state, "fixed_key_publish", measure(runs, RUSAGE_SELF, fixedKeyRun));
    }
    vault.forget(control, scope);
}

BENCHMARK(RelayResolveToFirstPacket)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
