// 1,000 sequential exchanges of the organization client with the HTTPS stand-in on loopback:
// one "device/status" POST with a bearer token and its 200 JSON reply, decoded, each on a
// connection and TLS session of its own, as the client always runs them. Median and p99 wall
// time per exchange, and the client's own CPU per exchange (the stand-in runs in a child
// process, so this process's CPU is the client's alone).
// Beside it, in the same run and against the same stand-in:
//   curl -s -o /dev/null --cacert CA -X POST -H "Content-Type: application/json"
//        -H "Authorization: Bearer TOKEN" -d {} URL
// one process per request, its CPU from the reaped children's usage; and the same exchange over
// the transport with connection and TLS session reuse allowed, to show what the client's fresh
// connection per request costs.
// The YouTube control client's share: its status read (GET with a bearer token, a 200 state
// reply decoded and checked), once with the CPU of the whole process and once with that of the
// calling thread alone, which is the main executor's time per poll.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExchangeFigures.hpp"
#include "StandInProcess.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoOrganizationStatus.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/ResourceUsage.hpp"
#include "platform/ManualExecutor.hpp"
#include "youtube/YouTubeControlClient.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo {
namespace {

using bench::measure;
using bench::report;
using namespace std::chrono_literals;

constexpr int clientExchanges = 1000;
constexpr int curlExchanges = 200;
constexpr const char* statusPath = "/functions/v1/quelvo-connections/device/status";
const std::string token = "qod_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
const std::string statusBody =
    R"({"deviceId":"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D","binding":{"kind":"schools",)"
    R"("resourceId":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"},"capabilities":["games.read"],)"
    R"("organization":"Northside High"})";

constexpr const char* youtubeStatusPath = "/api/quelvo/youtube-control/status";
const std::string youtubeState =
    R"({"approved":true,"eventId":"dQw4w9WgXcQ","state":"live","ingest":"active",)"
    R"("privacy":"unlisted","autoStart":false,"autoStop":false,"title":"Finals",)"
    R"("channelName":"North","channelId":"UC1","streamId":"S1"})";

void OrganizationClientExchanges(benchmark::State& state) {
    const bench::StandInProcess standIn([](peers::HttpsStandIn& server) {
        server.on("POST", statusPath, peers::StandInReply::json(statusBody));
        server.on("GET", youtubeStatusPath, peers::StandInReply::json(youtubeState));
    });
    ManualExecutor executor;
    SystemWallClock clock;
    HttpsTransport transport(HttpsTransport::Configuration{standIn.caFile()});
    const QuelvoOrganizationClient client(
        *Url::parse(standIn.origin()),
        {QuelvoOrganizationBinding::Kind::schools,
         *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")},
        QuelvoOrganizationClient::defaultTransport(transport, executor), clock);

    const auto clientExchange = [&] {
        std::optional<Outcome<QuelvoOrganizationStatus>> result;
        spawn(
            executor, client.post<QuelvoOrganizationStatus>("device/status", Secret(token)),
            [&](Outcome<QuelvoOrganizationStatus> outcome) { result.emplace(std::move(outcome)); });
        executor.runUntil([&] { return result.has_value(); }, 30s);
        if (!result || !result->ok()) throw std::runtime_error("an exchange failed");
    };
    const auto reusedExchange = [&] {
        HttpsRequest request = client.request("device/status", Secret(token), "{}");
        std::optional<HttpsResult> result;
        transport.send(std::move(request), executor,
                       [&](HttpsResult reply) { result.emplace(std::move(reply)); });
        executor.runUntil([&] { return result.has_value(); }, 30s);
        if (!result || !result->ok()) throw std::runtime_error("a reused exchange failed");
        decodeJson<QuelvoOrganizationStatus>(result->reply().body, 65536);
    };
    const YouTubeControlClient youtube = YouTubeControlClient::make(
        youtube::rehearsalGameID, "dQw4w9WgXcQ", std::nullopt, std::nullopt,
        YouTubeControlClient::connection(
            transport, executor, *Url::parse(standIn.origin() + "/api/quelvo/youtube-control")));
    const auto youtubeExchange = [&] {
        std::optional<Outcome<YouTubeControlState>> result;
        spawn(executor, youtube.status(),
              [&](Outcome<YouTubeControlState> outcome) { result.emplace(std::move(outcome)); });
        executor.runUntil([&] { return result.has_value(); }, 30s);
        if (!result || !result->ok() || !result->value().isLive()) {
            throw std::runtime_error("a status read failed");
        }
    };
    const std::string url = standIn.origin() + statusPath;
    const auto curlExchange = [&] {
        const peers::ChildOutcome outcome =
            peers::ChildProcess::run({"curl", "-s", "-o", "/dev/null", "--cacert", standIn.caFile(),
                                      "-X", "POST", "-H", "Content-Type: application/json", "-H",
                                      "Authorization: Bearer " + token, "-d", "{}", url},
                                     30s);
        if (outcome.exit.code != 0) throw std::runtime_error("curl failed");
    };

    for (auto _ : state) {
        report(state, "client", measure(clientExchanges, RUSAGE_SELF, clientExchange));
        report(state, "reused_connection", measure(clientExchanges, RUSAGE_SELF, reusedExchange));
        report(state, "curl_cli", measure(curlExchanges, RUSAGE_CHILDREN, curlExchange));
        report(state, "youtube_status", measure(clientExchanges, RUSAGE_SELF, youtubeExchange));
        report(state, "youtube_status_main_executor",
               measure(clientExchanges, RUSAGE_THREAD, youtubeExchange));
    }
}

BENCHMARK(OrganizationClientExchanges)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
