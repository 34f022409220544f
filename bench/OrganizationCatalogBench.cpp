// The games catalog in its worst case against the HTTPS stand-in on loopback: a service too busy
// for every window above a minute, so that each call of `games` over 31 days uses up its budget of
// 31 requests and ends too busy. Median and p99 wall time per call and the client's CPU per call
// (the stand-in runs in a child process, so this process's CPU is the client's alone).
// Beside it, in the same run and against the same stand-in: the same 31 POSTs as 31 runs of
//   curl -s -o /dev/null --cacert CA -X POST -H "Content-Type: application/json"
//        -H "Authorization: Bearer TOKEN" -d BODY URL
// their CPU from the reaped children's usage.
// Then the organization model's polling: one `poll()` per claim that the service answers
// "pending", with the main executor's CPU per poll (this thread's getrusage) beside the whole
// process's (the transfers' threads included).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "ExchangeFigures.hpp"
#include "StandInProcess.hpp"
#include "base/InternetDate.hpp"
#include "model/QuelvoOrganizationModel.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoScheduleError.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/HttpsStandIn.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using bench::measure;
using bench::report;
using namespace std::chrono_literals;

constexpr int clientCalls = 20;
constexpr int curlCalls = 3;
constexpr int polls = 200;
constexpr const char* catalogPath = "/functions/v1/quelvo-connections/catalog/games";
constexpr const char* beginPath = "/functions/v1/quelvo-connections/pair/begin";
constexpr const char* claimPath = "/functions/v1/quelvo-connections/pair/claim";
const std::string token = "qod_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
const std::string ticket = "qoat_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
const QuelvoOrganizationBinding binding{QuelvoOrganizationBinding::Kind::schools,
                                        *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")};

void serviceRoutes(peers::HttpsStandIn& server) {
    server.on("POST", catalogPath, [](const peers::StandInRequest& request) {
        const nlohmann::json body = nlohmann::json::parse(request.body);
        const auto time = [&](const char* key) {
            return *parseInternetDate(body[key].get<std::string>(), FractionalSeconds::allowed);
        };
        return time("until") - time("from") > 60s ? peers::StandInReply::json("{}", 400)
                                                  : peers::StandInReply::json("[]");
    });
    server.on("POST", beginPath, [](const peers::StandInRequest& request) {
        const nlohmann::json asked = nlohmann::json::parse(request.body);
        const double expiresAt = millisecondsSince1970(std::chrono::system_clock::now()) + 600'000;
        return peers::StandInReply::json(nlohmann::json{
            {"ticket", ticket},
            {"code", "0123456789AB"},
            {"expiresAt", expiresAt},
            {"capabilities",
             asked["capabilities"]}}.dump());
    });
    server.on("POST", claimPath, peers::StandInReply::json(R"({"status":"pending"})"));
}

template <class T>
Outcome<T> runOn(ManualExecutor& executor, Task<T> task) {
    std::optional<Outcome<T>> result;
    spawn(executor, std::move(task),
          [&](Outcome<T> outcome) { result.emplace(std::move(outcome)); });
    if (!executor.runUntil([&] { return result.has_value(); }, 120s)) {
        throw std::runtime_error("a task did not end");
    }
    return std::move(*result);
}

void OrganizationCatalogWorstCase(benchmark::State& state) {
    const bench::StandInProcess standIn(serviceRoutes);
    ManualExecutor executor;
    SystemWallClock clock;
    HttpsTransport transport(HttpsTransport::Configuration{standIn.caFile()});
    const Url server = *Url::parse(standIn.origin());
    const QuelvoOrganizationClient client(
        server, binding, QuelvoOrganizationClient::defaultTransport(transport, executor), clock);
    const auto credential = QuelvoOrganizationCredential::make(
        server, binding, *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"),
        {QuelvoOrganizationCapability::gamesRead}, Secret(token));
    const SystemTime from{std::chrono::seconds(1772323200)};

    const auto clientCall = [&] {
        const auto outcome =
            runOn(executor, client.games(credential, from, from + std::chrono::days(31)));
        try {
            outcome.value();
        } catch (const QuelvoScheduleFailure&) {
            return;
        }
        throw std::runtime_error("the catalog did not end too busy");
    };
    const std::string body =
        nlohmann::json{{"binding", toJson(binding)},
                       {"from", formatInternetDateMilliseconds(from)},
                       {"until", formatInternetDateMilliseconds(from + std::chrono::days(31))}}
            .dump();
    const std::string url = standIn.origin() + catalogPath;
    const auto curlCall = [&] {
        for (int request = 0; request < QuelvoOrganizationClient::gamesRequestBudget; ++request) {
            const peers::ChildOutcome outcome = peers::ChildProcess::run(
                {"curl", "-s", "-o", "/dev/null", "--cacert", standIn.caFile(), "-X", "POST", "-H",
                 "Content-Type: application/json", "-H", "Authorization: Bearer " + token, "-d",
                 body, url},
                30s);
            if (outcome.exit.code != 0) throw std::runtime_error("curl failed");
        }
    };

    // Never read: a poll that stays pending touches no stored approval.
    const KeychainRelayCredentialStorage storage = KeychainRelayCredentialStorage::organization();
    const auto model = QuelvoOrganizationModel::make(
        QuelvoOrganizationClient(server, binding,
                                 QuelvoOrganizationClient::defaultTransport(transport, executor),
                                 clock),
        storage, true, clock);
    const auto poll = [&] { runOn(executor, model->poll()).value(); };

    for (auto _ : state) {
        report(state, "catalog_call", measure(clientCalls, RUSAGE_SELF, clientCall));
        report(state, "curl_31_requests", measure(curlCalls, RUSAGE_CHILDREN, curlCall));
        runOn(executor, model->start("Bench Mac")).value();
        if (model->state().get().kind != QuelvoOrganizationModel::State::Kind::waiting) {
            throw std::runtime_error("no approval request is pending");
        }
        report(state, "poll_main_executor", measure(polls, RUSAGE_THREAD, poll));
        report(state, "poll_process", measure(polls, RUSAGE_SELF, poll));
    }
}

BENCHMARK(OrganizationCatalogWorstCase)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
