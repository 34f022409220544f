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

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoOrganizationStatus.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/ResourceUsage.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using WallClockTime = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int clientExchanges = 1000;
constexpr int curlExchanges = 200;
constexpr const char* statusPath = "/functions/v1/quelvo-connections/device/status";
const std::string token = "qod_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
const std::string statusBody =
    R"({"deviceId":"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D","binding":{"kind":"schools",)"
    R"("resourceId":"6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c"},"capabilities":["games.read"],)"
    R"("organization":"Northside High"})";

double cpuSeconds(int who) {
    return peers::ResourceUsage::of(who).cpuSeconds;
}

// The stand-in in a child process: its origin and CA file come back through a pipe, and it runs
// until the parent closes the other one.
class StandInProcess {
  public:
    StandInProcess() {
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            // Only the parent may hold the write end, so that its close ends the child.
            ::close(ready[0]);
            ::close(stop[1]);
            serve(ready[1], stop[0]);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        ::close(ready[0]);
        const auto line = text.find('\n');
        if (line == std::string::npos) throw std::runtime_error("stand-in did not start");
        origin_ = text.substr(0, line);
        caFile_ = text.substr(line + 1);
    }
    ~StandInProcess() {
        ::close(stop_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    const std::string& origin() const { return origin_; }
    const std::string& caFile() const { return caFile_; }

  private:
    [[noreturn]] static void serve(int ready, int stop) {
        {
            peers::HttpsStandIn standIn;
            standIn.on("POST", statusPath, peers::StandInReply::json(statusBody));
            const std::string text = standIn.origin() + "\n" + standIn.caCertificatePath();
            if (::write(ready, text.data(), text.size()) < 0) std::_Exit(1);
            ::close(ready);
            char byte;
            while (::read(stop, &byte, 1) > 0) {
            }
        }
        std::_Exit(0);
    }

    pid_t pid_ = -1;
    int stop_ = -1;
    std::string origin_;
    std::string caFile_;
};

struct Figures {
    std::vector<double> milliseconds;
    double cpuSeconds = 0;
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[index];
}

template <class Exchange>
Figures measure(int count, int cpuWho, Exchange exchange) {
    Figures figures;
    const double cpuBefore = cpuSeconds(cpuWho);
    for (int i = 0; i < count; ++i) {
        const auto start = WallClockTime::now();
        exchange();
        figures.milliseconds.push_back(
            std::chrono::duration<double, std::milli>(WallClockTime::now() - start).count());
    }
    figures.cpuSeconds = cpuSeconds(cpuWho) - cpuBefore;
    return figures;
}

void report(benchmark::State& state, const std::string& name, const Figures& figures) {
    const double count = double(figures.milliseconds.size());
    state.counters[name + "_median_ms"] = percentile(figures.milliseconds, 0.5);
    state.counters[name + "_p99_ms"] = percentile(figures.milliseconds, 0.99);
    state.counters[name + "_cpu_us_per_exchange"] = figures.cpuSeconds / count * 1e6;
}

void OrganizationClientExchanges(benchmark::State& state) {
    StandInProcess standIn;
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
    }
}

BENCHMARK(OrganizationClientExchanges)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
