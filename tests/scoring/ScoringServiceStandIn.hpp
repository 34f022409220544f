#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "base/InternetDate.hpp"
#include "peers/HttpsStandIn.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo::testing {

// Holds the requests that reach it until released, so a test can act while one is out.
class RequestGate {
  public:
    void close() {
        std::lock_guard guard(mutex_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard guard(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass() {
        ++arrived_;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

    // How many requests reached the gate, held or not.
    int arrived() const { return arrived_.load(); }

  private:
    std::atomic<int> arrived_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

// The scoring service of both routes on loopback: handoffs, exchanges and commands of the
// device route, and the organization service's scoring session, command and snapshot. Every
// lease it issues has a token of its own ("qosl_" and 43 characters ending in its number), so a
// test sees which lease a command was sent under. Expiries count from `nowMilliseconds`.
class ScoringServiceStandIn {
  public:
    static constexpr const char* organizationPrefix = "/functions/v1/quelvo-connections/";

    explicit ScoringServiceStandIn(double nowMilliseconds) : now_(nowMilliseconds) {
        http.on("POST", "/v2/scorekeeper/handoff", [this](const peers::StandInRequest& request) {
            return credentialReply(request, "handoff", scoringToken(scoring::handoffTokenPrefix),
                                   handoffSeconds.load());
        });
        http.on("POST", "/v2/scorekeeper/exchange",
                [this](const peers::StandInRequest& request) { return leaseReply(request); });
        http.on("POST", "/v2/scorekeeper/command",
                [this](const peers::StandInRequest& request) { return commandReply(request); });
        http.on("POST", std::string(organizationPrefix) + "scoring/session",
                [this](const peers::StandInRequest& request) { return leaseReply(request); });
        http.on("POST", std::string(organizationPrefix) + "scoring/command",
                [this](const peers::StandInRequest& request) { return commandReply(request); });
    }
    ~ScoringServiceStandIn() {
        leases.release();
        commands.release();
    }

    // The token of the n-th lease issued, counted from 1.
    static std::string leaseToken(int n) {
        const std::string number = std::to_string(n);
        return std::string(scoring::leaseTokenPrefix) + std::string(43 - number.size(), 'L') +
               number;
    }

    std::size_t sent(const std::string& path) const { return http.requestsTo(path).size(); }
    std::string lastBearer(const std::string& path) const {
        const auto requests = http.requestsTo(path);
        if (requests.empty()) return "";
        return requests.back().headers.find("Authorization").value_or("");
    }

    std::atomic<double> handoffSeconds{60};
    std::atomic<double> leaseSeconds{120};
    // Answer 401 to commands.
    std::atomic<bool> refuseCommands{false};
    // The lease request of this number waits at `leases`.
    std::atomic<int> holdLease{0};
    RequestGate leases;
    RequestGate commands;

  private:
    static std::string gameOf(const peers::StandInRequest& request) {
        return nlohmann::json::parse(request.body).at("gameId").get<std::string>();
    }

    peers::StandInReply credentialReply(const peers::StandInRequest& request, const char* key,
                                        const std::string& token, double seconds) const {
        return peers::StandInReply::json(nlohmann::json{
            {key, token}, {"gameId", gameOf(request)}, {"expiresAt", now_ + seconds * 1000}}
                                             .dump());
    }

    peers::StandInReply leaseReply(const peers::StandInRequest& request) {
        const int number = ++issued_;
        if (number == holdLease.load()) leases.pass();
        return credentialReply(request, "token", leaseToken(number), leaseSeconds.load());
    }

    peers::StandInReply commandReply(const peers::StandInRequest& request) {
        commands.pass();
        if (refuseCommands) return peers::StandInReply::json("{}", 401);
        const nlohmann::json command = nlohmann::json::parse(request.body);
        return peers::StandInReply::json(nlohmann::json{
            {"applied", true}, {"duplicate", false}, {"requestId", command.at("requestId")}}
                                             .dump());
    }

    const double now_;
    std::atomic<int> issued_{0};

  public:
    // Last, so that it stops before anything its handlers use goes.
    peers::HttpsStandIn http;
};

}  // namespace quelvo::testing
