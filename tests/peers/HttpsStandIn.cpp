/*
 * Runs an httplib TLS server on loopback and answers from a table of handlers keyed by method and
 * path. A request is logged and waiters are woken; then its handler is called, any delay is waited
 * out, and the reply goes out whole or in pieces. Server threads and the test share the routes,
 * the log and the stopping flag under mutex_, while changed_ signals both new requests and the
 * stop.
 */
#include "peers/HttpsStandIn.hpp"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include <sys/socket.h>

namespace quelvo::peers {
namespace {

constexpr std::size_t serverThreads = 64;

}  // namespace

StandInReply StandInReply::json(std::string body, int status) {
    StandInReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

StandInReply StandInReply::redirect(int status, std::string location) {
    StandInReply reply;
    reply.status = status;
    reply.contentType.clear();
    reply.headers.add("Location", std::move(location));
    return reply;
}

StandInReply StandInReply::bytes(std::size_t count, bool announceLength) {
    StandInReply reply;
    reply.body.assign(count, 'x');
    reply.contentType = "application/octet-stream";
    reply.announceLength = announceLength;
    return reply;
}

// authority_ is also declared before server_, because the server loads the certificate and key
// files that the authority provides.
HttpsStandIn::HttpsStandIn(const std::vector<std::string>& hostNames, int port)
    : authority_(hostNames),
      server_(std::make_unique<httplib::SSLServer>(authority_.serverCertificatePath().c_str(),
                                                   authority_.serverKeyPath().c_str())) {
    if (!server_->is_valid()) throw std::runtime_error("HTTPS stand-in: server setup failed");
    // Enough threads that many parallel connections never queue behind kept-alive ones.
    server_->new_task_queue = [] { return new httplib::ThreadPool(serverThreads); };
    // An idle kept-alive connection occupies a pool thread until this runs out.
    server_->set_keep_alive_timeout(1);
    // A loaded machine can leave a client's thread unscheduled for seconds between its handshake
    // and its request: the library's 5 s would then drop requests the test is waiting for.
    server_->set_read_timeout(std::chrono::seconds(60));
    server_->set_write_timeout(std::chrono::seconds(60));
    // A reply's header and body go out as separate writes: without this, Nagle and the client's
    // delayed acknowledgement hold each reply for about 40 ms.
    server_->set_tcp_nodelay(true);
    // One handler takes all paths, so unscripted requests are logged too and get their 404 from
    // replyFor.
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    server_->Options(".*", handler);
    // Without the library's SO_REUSEPORT: a second stand-in on a fixed port held by another test
    // would otherwise share its connections with it.
    server_->set_socket_options([](socket_t socket) {
        // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else if (server_->bind_to_port("127.0.0.1", port)) {
        port_ = port;
    }
    // Covers both failures: bind_to_any_port returns a negative number, and a failed bind_to_port
    // leaves port_ at 0.
    if (port_ <= 0) {
        throw std::runtime_error("HTTPS stand-in: cannot bind to 127.0.0.1:" +
                                 std::to_string(port));
    }
    // Started after the checks that throw: destroying a joinable std::thread while an exception
    // unwinds would end the process.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() before the server runs is lost and the listening thread never ends, so the
    // stand-in is only handed out once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HttpsStandIn::~HttpsStandIn() {
    {
        // The flag and the wake-up come before stop() and join(): the listening thread waits for
        // running handlers, so a reply asleep in pause() would otherwise hold up destruction for
        // its full delay. Setting the flag under the lock keeps a pause() that is just about to
        // wait from missing it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    thread_.join();
}

void HttpsStandIn::on(const std::string& method, const std::string& path, StandInReply reply) {
    on(method, path, [reply](const StandInRequest&) { return reply; });
}

void HttpsStandIn::on(const std::string& method, const std::string& path, StandInHandler handler) {
    std::lock_guard lock(mutex_);
    // Setting a route again replaces it, even while the server runs.
    routes_[{method, path}] = std::move(handler);
}

std::string HttpsStandIn::origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::string HttpsStandIn::url(std::string_view pathAndQuery) const {
    return origin() + std::string(pathAndQuery);
}

std::vector<StandInRequest> HttpsStandIn::requests() const {
    std::lock_guard lock(mutex_);
    // A copy, since server threads keep appending to the log.
    return log_;
}

std::vector<StandInRequest> HttpsStandIn::requestsTo(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<StandInRequest> matching;
    // The path is compared without its query, so a request for "/a?x=1" is found under "/a".
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(matching),
                 [&](const StandInRequest& request) { return request.path == path; });
    return matching;
}

bool HttpsStandIn::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The log is never cleared, so `count` is the total since the start, and requests that came
    // before this call count as well.
    return changed_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

bool HttpsStandIn::pause(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    // wait_for returns true when stopping_ is set, so the result is inverted: true means the whole
    // duration passed.
    return !changed_.wait_for(lock, duration, [this] { return stopping_; });
}

StandInReply HttpsStandIn::replyFor(const StandInRequest& request) const {
    StandInHandler handler;
    {
        std::lock_guard lock(mutex_);
        const auto route = routes_.find({request.method, request.path});
        if (route == routes_.end()) return StandInReply::json(R"({"error":"not found"})", 404);
        handler = route->second;
    }
    return handler(request);
}

void HttpsStandIn::serve(const httplib::Request& request, httplib::Response& response) {
    StandInRequest received{request.method, request.path,       "", {},
                            request.body,   request.remote_port};
    // Taken from the raw target, so escapes stay as sent: "/a?x=b%20c" gives "x=b%20c".
    if (const auto question = request.target.find('?'); question != std::string::npos) {
        received.query = request.target.substr(question + 1);
    }
    for (const auto& [name, value] : request.headers) received.headers.add(name, value);
    {
        std::lock_guard lock(mutex_);
        // Logged before the reply is looked up or delayed, so waitForRequests can return while the
        // client still waits for its answer.
        log_.push_back(received);
    }
    changed_.notify_all();

    const StandInReply reply = replyFor(received);
    if (reply.delay.count() > 0 && !pause(reply.delay)) return;

    response.status = reply.status;
    for (const auto& [name, value] : reply.headers.fields()) response.set_header(name, value);
    // An empty body goes the plain way even if pieces or a false length were asked for.
    const bool streamed = !reply.body.empty() &&
                          (reply.trickleBytes > 0 || !reply.announceLength || reply.lyingLength);
    if (!streamed) {
        response.body = reply.body;
        if (!reply.contentType.empty()) response.set_header("Content-Type", reply.contentType);
        return;
    }

    // The provider runs after this function has returned and `reply` is gone, so the lambdas share
    // ownership of the body.
    auto body = std::make_shared<const std::string>(reply.body);
    // A short lie still puts the whole body on the wire, past the announced end.
    const std::size_t piece = reply.trickleBytes > 0 ? reply.trickleBytes
                              : reply.lyingLength    ? body->size()
                                                     : 16 * 1024;
    const auto pauseBetween = reply.tricklePause;
    const auto sendPiece = [this, body, piece, pauseBetween](std::size_t offset,
                                                             httplib::DataSink& sink) {
        // Reached when the announced length exceeds the body: with 10 bytes and 15 announced, the
        // server asks again at offset 10, and false makes it drop the connection.
        if (offset >= body->size()) return false;
        if (pauseBetween.count() > 0 && !pause(pauseBetween)) return false;
        // The last piece may be shorter: 10 bytes in pieces of 4 go out as 4, 4 and 2.
        const std::size_t length = std::min(piece, body->size() - offset);
        return sink.write(body->data() + offset, length);
    };
    if (reply.announceLength) {
        response.set_content_provider(
            reply.lyingLength.value_or(body->size()), reply.contentType,
            [sendPiece](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The length the server asks for is ignored, so the piece size holds and a body
                // can run past a smaller announced length.
                return sendPiece(offset, sink);
            });
    } else {
        response.set_chunked_content_provider(
            reply.contentType, [sendPiece, body](std::size_t offset, httplib::DataSink& sink) {
                // A chunked body has no length to end it, so done() must send the closing chunk;
                // returning false here would look like a broken transfer to the client.
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return sendPiece(offset, sink);
            });
    }
    // Setting a provider adds the field even for an empty type, so it has to be removed
    // afterwards.
    if (reply.contentType.empty()) response.headers.erase("Content-Type");
}

}  // namespace quelvo::peers
