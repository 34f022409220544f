// Two figures of the scoring sessions.
//
// 300 sequential commands through the scoring session broker with a cached lease, against the
// HTTPS stand-in on loopback playing the scoring service: each one POST "v2/scorekeeper/command"
// with the lease as bearer token, its 200 JSON result decoded and checked, on a connection and
// TLS session of its own. Median and p99 wall time per command, and this process's CPU per
// command (the stand-in runs in a child process). Beside it, in the same run and against the
// same stand-in, curl posting the same command bytes, one process per request, its CPU from
// the reaped children's usage.
//
// The snapshot check of a 500-play document (about 60 KB): microseconds of CPU per check,
// beside the bare parse of the same bytes by the JSON library underneath it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "ExchangeFigures.hpp"
#include "StandInProcess.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreSession.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/QuelvoScoringSessionBroker.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {
namespace {

using bench::measure;
using bench::report;
using namespace std::chrono_literals;

// The broker and curl counts differ, so only per-command figures can be compared, not totals.
constexpr int brokerCommands = 300;
constexpr int curlCommands = 100;
constexpr int snapshotChecks = 2000;
// Fixed ids let the request built by commandData() and the replies built in routes() name the same
// game and request.
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid request = *Uuid::parse("0d0e0f10-1112-4314-9516-17181920aabb");
const std::string scopeID = "bench-scope";

// Appends 43 characters to the prefix: 42 times 'b' and a final '-'. The same prefix gives the
// same token each time, which lets the curl command rebuild the lease that the exchange route
// hands out without asking the broker for it.
std::string token(std::string_view prefix) {
    return std::string(prefix) + std::string(42, 'b') + "-";
}

// The JSON library keeps object keys sorted, so the text begins with "action" whatever the order
// written here, and each call yields identical bytes.
std::string commandData() {
    return nlohmann::json{{"gameId", game.lowerText()},
                          {"requestId", request.lowerText()},
                          {"action", "add-play"},
                          {"payload", {{"kind", "point"}, {"team", "home"}}}}
        .dump();
}

// Milliseconds since 1970, so 60 seconds ahead adds 60,000. A double holds values of this size
// exactly; being a double, it is written to the JSON with a trailing ".0".
double expiresAt(double secondsAhead) {
    return (double(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count()) +
            secondsAhead * 1000);
}

void routes(peers::HttpsStandIn& server) {
    // Builds a handler rather than a finished reply, so that expiresAt(60) is worked out when the
    // request arrives and not when the routes are set up. The handler keeps only the pointer to
    // key, which suits the string literals passed below; value is its own copy.
    const auto credential = [](const char* key, std::string value) {
        return [key, value](const peers::StandInRequest&) {
            return peers::StandInReply::json(nlohmann::json{
                {key, value},
                {"gameId", game.lowerText()},
                {"expiresAt", expiresAt(60)}}.dump());
        };
    };
    server.on("POST", "/v2/scorekeeper/handoff",
              credential("handoff", token(scoring::handoffTokenPrefix)));
    server.on("POST", "/v2/scorekeeper/exchange",
              credential("token", token(scoring::leaseTokenPrefix)));
    // This reply carries no time and can be prepared once. It keeps no memory of earlier requests,
    // so the same command sent hundreds of times is reported as applied and not duplicate each
    // time.
    server.on("POST", "/v2/scorekeeper/command",
              peers::StandInReply::json(nlohmann::json{
                  {"applied", true}, {"duplicate", false}, {"requestId", request.lowerText()}}
                                            .dump()));
}

// Drives the task on the calling thread and discards its value, since the callers need only its
// success.
template <class T>
void runToEnd(ManualExecutor& executor, Task<T> task) {
    std::optional<Outcome<T>> result;
    spawn(executor, std::move(task),
          [&](Outcome<T> outcome) { result.emplace(std::move(outcome)); });
    executor.runUntil([&] { return result.has_value(); }, 30s);
    // An empty result means the 30 seconds ran out; a result that is not ok means the task itself
    // failed. The empty case is tested first because the second test dereferences the optional.
    if (!result || !result->ok()) throw std::runtime_error("a scoring request failed");
}

void ScoringBrokerCommands(benchmark::State& state) {
    // Declared first so that the secret store is there before the vault saves its approval and is
    // still there for vault.forget() at the end.
    const peers::SecretStoreSession secrets;
    const bench::StandInProcess standIn(routes);
    ManualExecutor executor;
    SystemWallClock clock;
    HttpsTransport transport(HttpsTransport::Configuration{standIn.caFile()});
    const HTTPSQuelvoScoringSessionClient client(
        *Url::parse(standIn.origin()),
        HTTPSQuelvoScoringSessionClient::defaultExchange(transport, executor));
    const KeychainRelayCredentialStorage storage("org.zorvanta.Quelvo.bench.scoring");
    const QuelvoDeviceApprovalVault vault(storage);
    // The approval is stored under the client's server text and scopeID. The broker is given the
    // same client, scope and vault, so these must agree for it to find the approval.
    vault.save({client.server().text(),
                scopeID,
                Uuid::random(),
                {QuelvoDeviceCapability::scorekeeping},
                Secret(token("qsd__"))});
    QuelvoScoringSessionBroker broker(client, scopeID, vault, clock);
    broker.selectGame(game);
    // Run ahead of the measurement so that the requests that open the session are not counted
    // among the commands.
    runToEnd(executor, broker.pageSession(game));

    const QuelvoScoringCommand command = QuelvoScoringCommand::read(commandData());
    const auto brokerCommand = [&] { runToEnd(executor, broker.execute(command)); };
    const std::string url = standIn.origin() + "/v2/scorekeeper/command";
    const auto curlCommand = [&] {
        const peers::ChildOutcome outcome = peers::ChildProcess::run(
            {"curl", "-s", "-o", "/dev/null", "--cacert", standIn.caFile(), "-X", "POST", "-H",
             "Content-Type: application/json", "-H",
             "Authorization: Bearer " + token(scoring::leaseTokenPrefix), "-d", commandData(), url},
            30s);
        if (outcome.exit.code != 0) throw std::runtime_error("curl failed");
    };

    for (auto _ : state) {
        report(state, "broker", measure(brokerCommands, RUSAGE_SELF, brokerCommand));
        report(state, "curl_cli", measure(curlCommands, RUSAGE_CHILDREN, curlCommand));
    }
    vault.forget(client.server(), scopeID);
}

// Sequence numbers run from 0 to 499 and the teams alternate, even plays being "away" and odd ones
// "home". The play ids are random, so the bytes vary between runs, but the id length does not.
std::string snapshotOf500Plays() {
    nlohmann::json plays = nlohmann::json::array();
    for (int i = 0; i < 500; ++i) {
        plays.push_back({{"game_id", game.lowerText()},
                         {"id", Uuid::random().lowerText()},
                         {"sequence", i},
                         {"kind", "point"},
                         {"team", i % 2 ? "home" : "away"},
                         {"clock_ms", 9007199254740993LL}});
    }
    const nlohmann::json gameRow = {{"id", game.lowerText()},
                                    {"sport", "basketball"},
                                    {"opponent", "Bulldogs"},
                                    {"status", "live"},
                                    {"team_score", 41},
                                    {"opponent_score", 38},
                                    {"team", {{"name", "Tigers"}}}};
    return nlohmann::json{{"game", gameRow}, {"plays", plays}, {"snapshotComplete", true}}.dump();
}

// Takes one CPU reading before and one after all the calls, which spreads the coarse clock over
// the whole batch. With count 2000, a difference of 1 s becomes 500 microseconds per call. count
// must be above zero.
template <class Work>
double cpuMicrosecondsPer(int count, Work work) {
    const double before = bench::cpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < count; ++i) work();
    return (bench::cpuSeconds(RUSAGE_SELF) - before) / count * 1e6;
}

void ScoringSnapshotCheck(benchmark::State& state) {
    // Built once, outside both measurements, so that the check and the bare parse read the same
    // bytes and neither pays for making them.
    const std::string document = snapshotOf500Plays();
    for (auto _ : state) {
        state.counters["document_bytes"] = double(document.size());
        state.counters["snapshot_check_cpu_us"] = cpuMicrosecondsPer(snapshotChecks, [&] {
            benchmark::DoNotOptimize(QuelvoScoringSnapshot(document, game));
        });
        // The parsed value is a temporary, so the figure includes freeing the tree as well as
        // building it.
        state.counters["bare_parse_cpu_us"] = cpuMicrosecondsPer(
            snapshotChecks, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(document)); });
    }
}

// One iteration is enough for both benchmarks because their bodies repeat the work themselves; in
// the snapshot benchmark a further pass would simply overwrite the counters.
BENCHMARK(ScoringBrokerCommands)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ScoringSnapshotCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
