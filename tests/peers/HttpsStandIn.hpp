#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "peers/TestCertificateAuthority.hpp"
#include "platform/HttpsTransport.hpp"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace quelvo::peers {

// What the stand-in answers to one request.
struct StandInReply {
    int status = 200;
    HttpsHeaders headers;
    std::string body;
    // Empty: no "Content-Type" field.
    std::string contentType = "application/json";
    // Waited before anything of the reply is sent.
    std::chrono::milliseconds delay{0};
    // Non-zero: the body goes out in pieces of this many bytes, each after `tricklePause`.
    std::size_t trickleBytes = 0;
    std::chrono::milliseconds tricklePause{0};
    // Off: the body is sent chunked, without "Content-Length".
    bool announceLength = true;
    // Set: the "Content-Length" announced instead of the body's size. When it is larger, the
    // connection is dropped once the body is out; when smaller, the whole body is sent anyway.
    std::optional<std::size_t> lyingLength{};

    static StandInReply json(std::string body, int status = 200);
    static StandInReply redirect(int status, std::string location);
    // `count` bytes of filler.
    static StandInReply bytes(std::size_t count, bool announceLength = true);
};

// A request as the stand-in received it.
struct StandInRequest {
    std::string method;
    std::string path;
    // The raw query, without "?".
    std::string query;
    HttpsHeaders headers;
    std::string body;
    // The client's port: requests on one kept connection share it.
    int remotePort = 0;
};

using StandInHandler = std::function<StandInReply(const StandInRequest&)>;

// An HTTPS server on 127.0.0.1 with a certificate authority of its own, made when it starts.
// Replies are scripted per method and path; an unscripted request gets 404. It logs every
// request it receives and stops on destruction, cutting short any delay or trickle.
class HttpsStandIn {
  public:
    // `hostNames`: further names its certificate holds, for clients that send them to loopback.
    // `port` 0: any free port; a fixed one for a page that must be on the default port.
    explicit HttpsStandIn(const std::vector<std::string>& hostNames = {}, int port = 0);
    ~HttpsStandIn();
    HttpsStandIn(const HttpsStandIn&) = delete;
    HttpsStandIn& operator=(const HttpsStandIn&) = delete;

    void on(const std::string& method, const std::string& path, StandInReply reply);
    void on(const std::string& method, const std::string& path, StandInHandler handler);

    int port() const { return port_; }
    // "https://127.0.0.1:<port>"
    std::string origin() const;
    // The origin followed by `pathAndQuery` (which starts with "/").
    std::string url(std::string_view pathAndQuery) const;
    const std::string& caCertificatePath() const { return authority_.caCertificatePath(); }
    const std::string& serverCertificatePath() const { return authority_.serverCertificatePath(); }

    std::vector<StandInRequest> requests() const;
    std::vector<StandInRequest> requestsTo(std::string_view path) const;
    // Blocks until at least `count` requests arrived or `timeout` passed.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    void serve(const httplib::Request& request, httplib::Response& response);
    StandInReply replyFor(const StandInRequest& request) const;
    // Sleeps, cut short when the stand-in stops; false when it stopped.
    bool pause(std::chrono::milliseconds duration) const;

    TestCertificateAuthority authority_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, StandInHandler> routes_;
    std::vector<StandInRequest> log_;
};

}  // namespace quelvo::peers
