/*
 * Runs an RTMP or RTMPS publishing client on asio coroutines. Each connect makes a new Session,
 * whose flows follow one another: connectFlow opens the socket, shakes hands, starts the writer
 * and sends the connect command; publishFlow creates the stream and starts the read and monitor
 * loops; finishFlow drains and closes. After the handshake, outgoing messages pass through
 * `queue_`, which writeLoop alone empties. Calls from outside are posted or spawned on the I/O
 * context, where the session's state is changed without a lock. fail is the common end: it closes
 * the socket and wakes every waiter.
 */
#include "outputs/rtmp/RtmpClient.hpp"

#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <deque>
#include <optional>
#include <random>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/ssl.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "base/Text.hpp"
#include "base/Url.hpp"
#include "outputs/rtmp/Amf0.hpp"
#include "outputs/rtmp/RtmpChunkStream.hpp"
#include "platform/IoThreads.hpp"

namespace quelvo {

std::string_view describe(RtmpError error) {
    switch (error) {
        case RtmpError::invalidURL:
            return "The RTMP address is not usable.";
        case RtmpError::connectionFailed:
            return "Could not reach the RTMP server.";
        case RtmpError::untrustedPeer:
            return "The RTMPS server is not trusted.";
        case RtmpError::handshakeFailed:
            return "The RTMP handshake failed.";
        case RtmpError::refused:
            return "The RTMP server refused the stream.";
        case RtmpError::nameInUse:
            return "The RTMP server already holds a stream under this name.";
        case RtmpError::timedOut:
            return "The RTMP server did not answer in time.";
        case RtmpError::disconnected:
            return "The RTMP connection ended.";
        case RtmpError::protocolViolation:
            return "The RTMP server broke the protocol.";
    }
    // Reached only by a value that none of the cases names, since each case returns.
    return "RTMP failure.";
}

// Accepts the schemes rtmp and rtmps with a host and a non-empty path. User information or a
// fragment makes the address invalid. Problems are thrown as RtmpFailure, so a caller never gets a
// half-filled endpoint.
RtmpEndpoint RtmpEndpoint::parse(std::string_view text) {
    const std::optional<Url> url = Url::parse(text);
    if (!url || !url->scheme() || !url->host() || url->host()->empty() || url->user() ||
        url->fragment()) {
        throw RtmpFailure(RtmpError::invalidURL);
    }
    RtmpEndpoint endpoint;
    if (*url->scheme() == "rtmps") {
        endpoint.secure = true;
    } else if (*url->scheme() != "rtmp") {
        throw RtmpFailure(RtmpError::invalidURL);
    }
    endpoint.host = *url->host();
    // Without an explicit port, rtmps uses 443 and rtmp uses 1935.
    endpoint.port = url->port().value_or(endpoint.secure ? 443 : 1935);
    std::string_view path = url->path();
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) throw RtmpFailure(RtmpError::invalidURL);
    // Everything after the first slash belongs to the application, the query included: the path
    // /live/eu with the query a=1 gives live/eu?a=1. The stream key is not taken from here;
    // publish receives it separately.
    endpoint.application = std::string(path);
    if (url->query()) endpoint.application += "?" + *url->query();
    endpoint.tcUrl = std::string(text);
    return endpoint;
}

// Gives scheme, host and port only, so the path and the query do not reach the log through it.
std::string RtmpEndpoint::describeForLog() const {
    return fmt::format("{}://{}:{}", secure ? "rtmps" : "rtmp", host, port);
}

namespace {

using asio::awaitable;
using asio::use_awaitable;
using Tcp = asio::ip::tcp;

constexpr std::size_t handshakeSize = 1536;
// These chunk stream ids are all below 64, which keeps the basic header of each chunk at one byte.
// Messages on one id must not interleave, which holds because each message is encoded whole before
// it is queued.
constexpr std::uint32_t commandChunkStream = 3;
constexpr std::uint32_t controlChunkStream = 2;
constexpr std::uint32_t audioChunkStream = 4;
constexpr std::uint32_t videoChunkStream = 6;
constexpr std::uint32_t dataChunkStream = 5;
// The most one write hands over. The monitor is told after each slice, so a message of 40000 bytes
// leaves the queue count in steps of 16384, 16384 and 7232.
constexpr std::size_t writeSlice = 16 * 1024;
constexpr std::uint16_t pingRequest = 6;
constexpr std::uint16_t pingResponse = 7;

std::vector<std::uint8_t> bigEndian32(std::uint32_t value) {
    return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
            std::uint8_t(value)};
}

// Stream 0 is the connection itself; only commands about a created stream, such as publish, pass
// another id. Commands carry timestamp 0.
RtmpMessage command(std::vector<Amf0Value> values, std::uint32_t streamId = 0) {
    return {RtmpMessageType::commandAmf0, streamId, 0, encodeAmf0(values)};
}

// What broke a network step, in the system's words: never an address or a key.
std::string detailOf(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // Both codes mean that the peer ended the connection: the first at the end of the byte
        // stream, the second when TLS was cut off without its closing notice.
        if (system->code() == asio::error::eof ||
            system->code() == asio::ssl::error::stream_truncated) {
            return "the server closed the connection";
        }
        return system->code().message();
    }
    return error.what();
}

// Drops trailing zeros: 10000 ms reads "10 s" and 1500 ms reads "1.5 s".
std::string seconds(std::chrono::milliseconds limit) {
    return fmt::format("{:g} s", double(limit.count()) / 1000);
}

}  // namespace

// One connection from its opening to its end. `closed_` is never reset, so connecting again takes
// a new Session. The running coroutines each hold a shared pointer to it, so it lives until the
// last of them has ended, and fail has to wake them all for that to happen.
class RtmpClient::Session : public std::enable_shared_from_this<Session> {
  public:
    // The TLS stream is built for plain RTMP too, which then uses only the socket inside it. The
    // monitor's start time is a placeholder until publishFlow restarts it.
    Session(std::shared_ptr<IoThreads> io, RtmpClientConfiguration configuration,
            std::shared_ptr<PrivateTransportLog> log)
        : io_(std::move(io)),
          configuration_(std::move(configuration)),
          logHolder_(std::move(log)),
          log_(*logHolder_),
          tlsContext_(asio::ssl::context::tls_client),
          tls_(io_->context(), tlsContext_),
          wake_(io_->context()),
          drained_(io_->context()),
          monitorTimer_(io_->context()),
          deadline_(io_->context()),
          monitor_(Nanoseconds(0)) {}

    ~Session() = default;

    using Flow = std::function<awaitable<void>(std::shared_ptr<Session>)>;

    // Spawns `flow` on the I/O context. `done` runs there when the flow ends, with the flow's
    // exception if it threw. The session must already be owned by a shared_ptr, or
    // shared_from_this throws.
    void start(Flow flow, Done done) {
        asio::co_spawn(io_->context(), run(shared_from_this(), std::move(flow)),
                       [done = std::move(done)](std::exception_ptr error) {
                           done(error ? Outcome<void>(error) : Outcome<void>());
                       });
    }

    // A flow runs on the session's members; the session lives in this frame until the flow
    // ends, even when the client that started it has let go of it.
    static awaitable<void> run(std::shared_ptr<Session> self, Flow flow) { co_await flow(self); }

    awaitable<void> connectFlow(std::string url) {
        try {
            endpoint_ = RtmpEndpoint::parse(url);
            log_.write(TransportLogLevel::info,
                       fmt::format("Connecting to {}", endpoint_.describeForLog()));
            co_await openSocket();
            co_await handshake();
            // Only after the handshake, which writes to the socket directly: two composed writes
            // on one stream must not overlap. From here on everything goes through enqueue.
            startWriter();
            // The announcement below is itself cut with the new size. Its four payload bytes fit
            // in one chunk under the peer's initial 128 as well as under any configured size of
            // four or more, so the peer reads it correctly either way.
            chunks_.setOutgoingChunkSize(configuration_.chunkSize);
            enqueue(controlChunkStream,
                    {RtmpMessageType::setChunkSize, 0, 0, bigEndian32(configuration_.chunkSize)});
            Amf0Object parameters{{"app", endpoint_.application},
                                  {"type", "nonprivate"},
                                  {"flashVer", "FMLE/3.0 (compatible; Quelvo)"},
                                  {"tcUrl", endpoint_.tcUrl}};
            // Kept in a variable because the reply is matched by this number.
            const double transaction = nextTransaction();
            enqueue(commandChunkStream, command({"connect", transaction, parameters}));
            co_await awaitResult(transaction, "the connect command");
            connected_ = true;
            log_.write(TransportLogLevel::info, "Connected");
        } catch (...) {
            // Closes the session before the error travels on, so `done` finds it disconnected and
            // a writer that is already running comes to an end.
            fail();
            throw;
        }
    }

    awaitable<void> publishFlow(Secret streamKey, RtmpStreamMetadata metadata) {
        try {
            if (!connected_) throw RtmpFailure(RtmpError::disconnected);
            // A reference into the by-value parameter, which lives in the coroutine frame and so
            // stays valid across the waits below.
            const std::string& key = streamKey.reveal();
            enqueue(commandChunkStream,
                    command({"releaseStream", nextTransaction(), Amf0Value(), key}));
            enqueue(commandChunkStream,
                    command({"FCPublish", nextTransaction(), Amf0Value(), key}));
            // In a fresh session connect took 1, releaseStream 2 and FCPublish 3, so this is 4.
            // awaitResult(4) skips the replies to 2 and 3, which means that even an `_error` for
            // those two does not stop the flow while it waits here.
            const double create = nextTransaction();
            enqueue(commandChunkStream, command({"createStream", create, Amf0Value()}));
            const std::vector<Amf0Value> created =
                co_await awaitResult(create, "the stream's creation");
            // The reply holds the name, the transaction number, a command object and, as the
            // fourth value, the stream id that publish and the media messages must carry.
            if (created.size() < 4 || !created[3].number()) {
                throw RtmpFailure(RtmpError::protocolViolation);
            }
            streamId_ = std::uint32_t(*created[3].number());
            enqueue(videoChunkStream,
                    command({"publish", nextTransaction(), Amf0Value(), key, "live"}, streamId_));
            co_await awaitPublishStart();
            // Queued before `published_` is set. sendMedia drops frames until then, so the
            // metadata is ahead of the first frame on the wire.
            sendMetadata(metadata);
            published_ = true;
            // Without this the first interval would reach back to the zero time given in the
            // constructor, and its rate would come out far too low.
            monitor_.restart(now());
            // Until now the flows read replies themselves through nextMessage. The loop may start
            // only when they are done, since two readers would overlap on the socket and take each
            // other's messages.
            asio::co_spawn(io_->context(), readLoop(shared_from_this()), asio::detached);
            asio::co_spawn(io_->context(), monitorLoop(shared_from_this()), asio::detached);
        } catch (...) {
            fail();
            throw;
        }
    }

    // The callback is stored on the I/O context, where fail and monitorLoop also use it, so no
    // lock is needed. An empty callback switches the reports off.
    void setMonitor(Monitor monitor) {
        asio::post(io_->context(), [self = shared_from_this(), monitor = std::move(monitor)] {
            self->monitorCallback_ = monitor;
        });
    }

    // Frames that arrive before publishing has succeeded or after the close are dropped without an
    // error. The test sits inside the posted handler because `published_` is not atomic and
    // belongs to the I/O context.
    void sendMedia(std::uint8_t type, std::uint32_t timestamp, std::vector<std::uint8_t> body) {
        asio::post(io_->context(), [self = shared_from_this(), type, timestamp,
                                    body = std::move(body)]() mutable {
            if (!self->published_ || self->closed_) return;
            self->enqueue(type == RtmpMessageType::video ? videoChunkStream : audioChunkStream,
                          {type, self->streamId_, timestamp, std::move(body)});
        });
    }

    void close() {
        asio::post(io_->context(), [self = shared_from_this()] { self->fail(); });
    }

    awaitable<void> finishFlow() {
        // Tells readLoop that the coming end of the connection is expected and not worth a
        // warning.
        finishing_ = true;
        if (published_ && !closed_) {
            try {
                co_await within(configuration_.drainTimeout, RtmpError::timedOut,
                                "the end of the stream",
                                [this]() -> awaitable<void> { co_await drain(); });
            } catch (const RtmpFailure& failure) {
                // A drain that fails or runs out of time is only logged. The flow itself still
                // ends normally, so finish reports success.
                log_.write(
                    TransportLogLevel::info,
                    fmt::format("Closed before the end was sent: {}", describe(failure.code())));
            }
        }
        fail();
    }

    // May be called from any thread, as both flags are atomic. True means that the connect command
    // was accepted, not that a stream is being published.
    bool connected() const { return connected_ && !closed_; }

  private:
    Nanoseconds now() const { return std::chrono::steady_clock::now().time_since_epoch(); }
    double nextTransaction() { return double(++transaction_); }

    // Our queue first; then our end of the stream, and the server's answering close says that it
    // has read everything up to it.
    awaitable<void> drain() {
        while (!queue_.empty() && !closed_) co_await waitForDrained();
        // The wait above also ends when the connection fails, and then there is no socket left to
        // shut down.
        if (closed_) co_return;
        std::error_code ignored;
        // Shuts only the sending half. Reading goes on, so readLoop notices the server's close and
        // calls fail, which sets `closed_` and ends the wait below.
        tls_.lowest_layer().shutdown(Tcp::socket::shutdown_send, ignored);
        while (!closed_) co_await waitForDrained();
    }

    // Uses the timer as a signal: it never expires by itself, and cancelling it wakes the waiter.
    // Waking says only that something changed, so callers must test their condition in a loop.
    awaitable<void> waitForDrained() {
        drained_.expires_at(asio::steady_timer::time_point::max());
        std::error_code ignored;
        co_await drained_.async_wait(asio::redirect_error(use_awaitable, ignored));
    }

    // Closing the socket is how every wait of this session ends early.
    void fail() {
        // Several parties may report the same end, for example the deadline and then the flow it
        // aborted. Only the first call acts, so the monitor sees one reset at most.
        if (closed_) return;
        // Set before the cancellations, so that each woken coroutine finds the flag and leaves its
        // loop.
        closed_ = true;
        connected_ = false;
        std::error_code ignored;
        tls_.lowest_layer().close(ignored);
        wake_.cancel();
        drained_.cancel();
        monitorTimer_.cancel();
        deadline_.cancel();
        // A session that never got as far as publishing sends no reset, since its monitor loop
        // never reported anything either.
        if (published_ && monitorCallback_) {
            const NetworkMonitor::Report reset = monitor_.clear(now());
            monitorCallback_(reset.event, reset.measurement);
        }
    }

    // Runs `operation` (the `step` of the connection the failure names), closing the socket if
    // it takes longer than `limit`; a timeout is then reported as such instead of as the aborted
    // operation. Any other failure than our own keeps the system's reason.
    template <typename Operation>
    awaitable<void> within(std::chrono::milliseconds limit, RtmpError failure,
                           std::string_view step, Operation operation) {
        // The timer, this flag and the generation are shared by the whole session, so two calls of
        // within must not overlap; the flows await them one after another.
        timedOut_ = false;
        // Cancelling a timer cannot recall a handler that is already queued as expired. If this
        // operation has generation 1, its end raises the counter to 2, and a late handler holding
        // 1 returns without closing anything.
        const std::uint64_t generation = ++deadlineGeneration_;
        deadline_.expires_after(limit);
        deadline_.async_wait([self = shared_from_this(), generation](std::error_code error) {
            // A deadline that fired just as its operation ended belongs to no operation.
            if (error || generation != self->deadlineGeneration_) return;
            self->timedOut_ = true;
            self->fail();
        });
        std::exception_ptr problem;
        try {
            // `operation` is a by-value parameter, so the lambda and its captures stay alive in
            // this frame while the coroutine it returned is suspended.
            co_await operation();
        } catch (const RtmpFailure&) {
            // Own failures pass unchanged with their code and detail; other exceptions are wrapped
            // in the `failure` code the caller chose.
            problem = std::current_exception();
        } catch (const std::exception& error) {
            problem = std::make_exception_ptr(RtmpFailure(failure, detailOf(error)));
        } catch (...) {
            problem = std::make_exception_ptr(RtmpFailure(failure));
        }
        ++deadlineGeneration_;
        deadline_.cancel();
        // Checked first: the timeout closed the socket, so `problem` usually holds just the
        // aborted operation that resulted from it.
        if (timedOut_) {
            throw RtmpFailure(RtmpError::timedOut,
                              fmt::format("no answer to {} within {}", step, seconds(limit)));
        }
        // An operation can return normally although the session was closed meanwhile. That counts
        // as a lost connection, so callers may rely on an open session once within returns.
        if (closed_ && !problem) {
            throw RtmpFailure(RtmpError::disconnected,
                              fmt::format("the connection closed during {}", step));
        }
        if (problem) std::rethrow_exception(problem);
    }

    awaitable<void> openSocket() {
        co_await within(
            configuration_.connectTimeout, RtmpError::connectionFailed, "the connection",
            [this]() -> awaitable<void> {
                const auto [host, port] = connectTarget();
                Tcp::resolver resolver(io_->context());
                Tcp::resolver::results_type addresses;
                try {
                    addresses = co_await resolver.async_resolve(host, port, use_awaitable);
                } catch (const std::system_error& error) {
                    // Thrown as our own failure so that within keeps this text, which tells a name
                    // that does not resolve from a host that does not answer.
                    throw RtmpFailure(RtmpError::connectionFailed,
                                      "its name did not resolve (" + error.code().message() + ")");
                }
                co_await asio::async_connect(tls_.lowest_layer(), addresses, use_awaitable);
            });
        auto& socket = tls_.lowest_layer();
        // Turns off Nagle's algorithm, so small commands and audio frames are not held back until
        // earlier data is acknowledged.
        socket.set_option(Tcp::no_delay(true));
        socket.set_option(asio::socket_base::send_buffer_size(configuration_.sendBufferBytes));
        // Runs under a second deadline of the same length, so opening an RTMPS connection can take
        // up to twice `connectTimeout`.
        if (endpoint_.secure) co_await secureHandshake();
    }

    // Where the connection goes: the endpoint, unless the resolve entry names it.
    std::pair<std::string, std::string> connectTarget() const {
        // The entry applies only if both host and port match, with the host compared without
        // regard to case. It changes where the socket connects and nothing else: the TLS name
        // check still uses the host of the URL.
        const auto& entry = configuration_.resolveEntry;
        if (entry && text::asciiLowercased(entry->host) == text::asciiLowercased(endpoint_.host) &&
            entry->port == endpoint_.port) {
            return {entry->address, std::to_string(entry->addressPort)};
        }
        return {endpoint_.host, std::to_string(endpoint_.port)};
    }

    awaitable<void> secureHandshake() {
        SSL* ssl = tls_.native_handle();
        SSL_CTX* context = SSL_get_SSL_CTX(ssl);
        // An empty `caFile` selects OpenSSL's default certificate locations, otherwise the given
        // file is loaded. If loading fails, the connection is given up before any TLS byte is
        // sent.
        const bool loaded = configuration_.caFile.empty()
                                ? SSL_CTX_set_default_verify_paths(context) == 1
                                : SSL_CTX_load_verify_locations(
                                      context, configuration_.caFile.c_str(), nullptr) == 1;
        if (!loaded) throw RtmpFailure(RtmpError::untrustedPeer);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        tls_.set_verify_mode(asio::ssl::verify_peer);
        X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
        X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // Succeeds only when the host is a literal IP address, which is then compared with the
        // addresses in the certificate. A name instead needs the host check and the server name
        // extension, which is defined for DNS names and not for addresses.
        const bool numeric = X509_VERIFY_PARAM_set1_ip_asc(parameters, endpoint_.host.c_str()) == 1;
        if (!numeric) {
            if (X509_VERIFY_PARAM_set1_host(parameters, endpoint_.host.c_str(), 0) != 1 ||
                SSL_set_tlsext_host_name(ssl, endpoint_.host.c_str()) != 1) {
                throw RtmpFailure(RtmpError::untrustedPeer);
            }
        }
        co_await within(configuration_.connectTimeout, RtmpError::handshakeFailed,
                        "the TLS handshake", [this, ssl]() -> awaitable<void> {
                            try {
                                co_await tls_.async_handshake(asio::ssl::stream_base::client,
                                                              use_awaitable);
                            } catch (const std::exception& error) {
                                // Asked before within can wrap the error, because only here can a
                                // rejected certificate be told from other handshake failures. The
                                // verdict's text becomes the detail.
                                const long verdict = SSL_get_verify_result(ssl);
                                if (verdict != X509_V_OK) {
                                    throw RtmpFailure(RtmpError::untrustedPeer,
                                                      X509_verify_cert_error_string(verdict));
                                }
                                throw RtmpFailure(RtmpError::handshakeFailed, detailOf(error));
                            }
                        });
    }

    // Completes only when all bytes are written. For plain RTMP it goes past the TLS layer to the
    // socket inside. The caller keeps the buffer alive until then.
    awaitable<void> writeAll(asio::const_buffer bytes) {
        if (endpoint_.secure) {
            co_await asio::async_write(tls_, bytes, use_awaitable);
        } else {
            co_await asio::async_write(tls_.next_layer(), bytes, use_awaitable);
        }
    }

    // Completes only when the buffer is full and throws if the connection ends earlier, so the
    // handshake never works on a partial answer.
    awaitable<void> readExactly(asio::mutable_buffer bytes) {
        if (endpoint_.secure) {
            co_await asio::async_read(tls_, bytes, use_awaitable);
        } else {
            co_await asio::async_read(tls_.next_layer(), bytes, use_awaitable);
        }
    }

    awaitable<std::size_t> readSome(asio::mutable_buffer bytes) {
        if (endpoint_.secure) co_return co_await tls_.async_read_some(bytes, use_awaitable);
        co_return co_await tls_.next_layer().async_read_some(bytes, use_awaitable);
    }

    // The simple handshake: C1 carries a zero version, S1 is echoed as C2.
    awaitable<void> handshake() {
        co_await within(configuration_.replyTimeout, RtmpError::handshakeFailed,
                        "the RTMP handshake", [this]() -> awaitable<void> {
                            // One version byte, then 1536 bytes: four of time and four of version,
                            // all left zero, and random filler from index 9 on.
                            std::vector<std::uint8_t> hello(1 + handshakeSize, 0);
                            hello[0] = 3;
                            std::mt19937 random{std::random_device{}()};
                            for (std::size_t i = 9; i < hello.size(); ++i) {
                                hello[i] = std::uint8_t(random());
                            }
                            co_await writeAll(asio::buffer(hello));
                            // Version byte, S1 and S2 are read in one go: 1 + 2 * 1536 = 3073
                            // bytes.
                            std::vector<std::uint8_t> answer(1 + 2 * handshakeSize);
                            co_await readExactly(asio::buffer(answer));
                            if (answer[0] != 3) {
                                throw RtmpFailure(
                                    RtmpError::handshakeFailed,
                                    fmt::format("the server answered version {}", int(answer[0])));
                            }
                            // S1 starts right after the version byte, so bytes 1 to 1536 go back
                            // unchanged.
                            co_await writeAll(asio::buffer(answer.data() + 1, handshakeSize));
                        });
    }

    // Must run on the I/O context. The message is cut with the chunk size in force now, and calls
    // reach the wire in their order, so a chunk size announcement has to be queued ahead of the
    // messages that depend on it.
    void enqueue(std::uint32_t chunkStream, const RtmpMessage& message) {
        std::vector<std::uint8_t> bytes = chunks_.encode(chunkStream, message);
        monitor_.enqueued(std::int64_t(bytes.size()));
        queue_.push_back(std::move(bytes));
        // Wakes a writer that sleeps on an empty queue and does nothing if it is busy writing.
        wake_.cancel();
    }

    void startWriter() {
        asio::co_spawn(io_->context(), writeLoop(shared_from_this()), asio::detached);
    }

    static awaitable<void> writeLoop(std::shared_ptr<Session> self) {
        try {
            while (!self->closed_) {
                // Nothing else runs on this thread between the test and the start of the wait, so
                // a message queued in between cannot be missed. The wait ends by cancellation,
                // after which the loop tests again.
                if (self->queue_.empty()) {
                    self->wake_.expires_at(asio::steady_timer::time_point::max());
                    std::error_code ignored;
                    co_await self->wake_.async_wait(asio::redirect_error(use_awaitable, ignored));
                    continue;
                }
                // enqueue may append during the write below. That is harmless to this reference,
                // because push_back on a deque leaves references to its elements valid.
                std::vector<std::uint8_t>& front = self->queue_.front();
                const std::size_t count = std::min(writeSlice, front.size() - self->frontOffset_);
                co_await self->writeAll(asio::buffer(front.data() + self->frontOffset_, count));
                self->monitor_.sent(std::int64_t(count));
                self->frontOffset_ += count;
                if (self->frontOffset_ == front.size()) {
                    self->queue_.pop_front();
                    self->frontOffset_ = 0;
                    // Signalled when the last byte has been handed to the socket, which is what
                    // drain waits for first.
                    if (self->queue_.empty()) self->drained_.cancel();
                }
            }
        } catch (const std::exception& error) {
            // After a deliberate close the aborted write is expected and is not logged.
            if (!self->closed_) {
                self->log_.write(TransportLogLevel::warning,
                                 fmt::format("Sending failed: {}", error.what()));
            }
        }
        self->fail();
    }

    // Returns buffered messages first and reads only when there are none. One read can complete
    // several messages, and the rest stay in `inbox_` for the next call, even when that comes from
    // another flow or from readLoop.
    awaitable<RtmpMessage> nextMessage() {
        while (inbox_.empty()) {
            std::array<std::uint8_t, 16 * 1024> buffer{};
            // The end of the connection arrives as an exception and not as a count of zero, and
            // that is how the callers' loops end.
            const std::size_t count = co_await readSome(asio::buffer(buffer));
            received_ += count;
            for (RtmpMessage& message : chunks_.decode(std::span(buffer.data(), count))) {
                inbox_.push_back(std::move(message));
            }
            // With a window of 5000, reaching 6000 received bytes sends an acknowledgement, and
            // the next is due at 11000. The counters have 64 bits, so the difference does not
            // wrap; only the value sent is cut to 32 bits.
            if (acknowledgementWindow_ > 0 &&
                received_ - lastAcknowledged_ >= acknowledgementWindow_) {
                lastAcknowledged_ = received_;
                enqueue(controlChunkStream, {RtmpMessageType::acknowledgement, 0, 0,
                                             bigEndian32(std::uint32_t(received_))});
            }
        }
        RtmpMessage message = std::move(inbox_.front());
        inbox_.pop_front();
        // Control messages take effect when they are taken out, and are still returned; callers
        // skip them by their type.
        handleControl(message);
        co_return message;
    }

    // Handles the window size and pings; other messages and payloads that are too short are
    // ignored.
    void handleControl(const RtmpMessage& message) {
        const auto& payload = message.payload;
        if (message.type == RtmpMessageType::windowAcknowledgementSize && payload.size() >= 4) {
            acknowledgementWindow_ =
                std::uint32_t(payload[0]) << 24 | payload[1] << 16 | payload[2] << 8 | payload[3];
        } else if (message.type == RtmpMessageType::userControl && payload.size() >= 6 &&
                   (payload[0] << 8 | payload[1]) == pingRequest) {
            // The answer repeats the ping's four data bytes: 00 06 00 00 10 00 is answered with 00
            // 07 00 00 10 00.
            std::vector<std::uint8_t> pong{0, std::uint8_t(pingResponse)};
            pong.insert(pong.end(), payload.begin() + 2, payload.begin() + 6);
            enqueue(controlChunkStream, {RtmpMessageType::userControl, 0, 0, std::move(pong)});
        }
    }

    static std::vector<Amf0Value> decodeCommand(const RtmpMessage& message) {
        try {
            return decodeAmf0(message.payload);
        } catch (const Amf0Error&) {
            // Makes malformed AMF from the server a protocol violation, which within passes on
            // unchanged.
            throw RtmpFailure(RtmpError::protocolViolation);
        }
    }

    // The `_result` of `transaction` (`step`); `_error` is a refusal.
    awaitable<std::vector<Amf0Value>> awaitResult(double transaction, std::string_view step) {
        std::vector<Amf0Value> result;
        // The limit covers the whole wait and not each message, so a server that keeps sending
        // other messages cannot extend it.
        co_await within(configuration_.replyTimeout, RtmpError::disconnected, step,
                        [&]() -> awaitable<void> {
                            while (true) {
                                const RtmpMessage message = co_await nextMessage();
                                if (message.type != RtmpMessageType::commandAmf0) continue;
                                std::vector<Amf0Value> values = decodeCommand(message);
                                // Status messages and replies to other transactions are skipped,
                                // not treated as errors. Commands are taken off the inbox here, so
                                // nobody sees them later.
                                if (values.size() < 2 || !values[0].string() ||
                                    !values[1].number() || *values[1].number() != transaction) {
                                    continue;
                                }
                                if (*values[0].string() == "_error") {
                                    throw RtmpFailure(RtmpError::refused);
                                }
                                if (*values[0].string() == "_result") {
                                    result = std::move(values);
                                    co_return;
                                }
                            }
                        });
        co_return result;
    }

    // An empty string stands for a missing information object or code, so callers can compare and
    // log the result without further checks.
    static std::string statusCode(const std::vector<Amf0Value>& values) {
        if (values.size() < 4) return {};
        const Amf0Value* code = values[3].property("code");
        return code && code->string() ? *code->string() : std::string();
    }

    awaitable<void> awaitPublishStart() {
        co_await within(configuration_.replyTimeout, RtmpError::disconnected, "publishing",
                        [&]() -> awaitable<void> {
                            while (true) {
                                const RtmpMessage message = co_await nextMessage();
                                if (message.type != RtmpMessageType::commandAmf0) continue;
                                const std::vector<Amf0Value> values = decodeCommand(message);
                                if (values.empty() || !values[0].string()) continue;
                                // The transaction number is not compared here, so any `_error`
                                // that arrives in this phase counts as a refusal.
                                if (*values[0].string() == "_error") {
                                    throw RtmpFailure(RtmpError::refused);
                                }
                                if (*values[0].string() != "onStatus") continue;
                                const std::string code = statusCode(values);
                                if (code == "NetStream.Publish.Start") co_return;
                                log_.write(TransportLogLevel::warning,
                                           fmt::format("Publish answered with {}", code));
                                // The answer of an ingest that still holds an earlier session
                                // of this key, one whose end it has not yet noticed.
                                if (code == "NetStream.Publish.BadName") {
                                    throw RtmpFailure(RtmpError::nameInUse);
                                }
                                // Any other status, one without a code included, ends the attempt.
                                // Only "NetStream.Publish.Start" lets publishing go on.
                                throw RtmpFailure(RtmpError::refused);
                            }
                        });
    }

    // Sent once for each publish, with timestamp 0 on the created stream. Bit rates are divided by
    // 1000 here: 4500000 is announced as 4500.
    void sendMetadata(const RtmpStreamMetadata& metadata) {
        Amf0EcmaArray properties{{{"width", double(metadata.width)},
                                  {"height", double(metadata.height)},
                                  {"framerate", metadata.frameRate},
                                  {"videocodecid", 7.0},
                                  {"videodatarate", double(metadata.videoBitrate) / 1000},
                                  {"audiocodecid", 10.0},
                                  {"audiodatarate", double(metadata.audioBitrate) / 1000},
                                  {"audiosamplerate", double(metadata.audioSampleRate)},
                                  {"audiosamplesize", 16.0},
                                  {"stereo", true},
                                  {"encoder", "Zorvanta Quelvo"}}};
        enqueue(dataChunkStream, {RtmpMessageType::dataAmf0, streamId_, 0,
                                  encodeAmf0({"@setDataFrame", "onMetaData", properties})});
    }

    // Runs from the start of publishing to the end of the session. Besides looking for an error
    // status it keeps nextMessage going, so pings and acknowledgements are answered and the
    // server's close is noticed.
    static awaitable<void> readLoop(std::shared_ptr<Session> self) {
        try {
            while (!self->closed_) {
                const RtmpMessage message = co_await self->nextMessage();
                if (message.type != RtmpMessageType::commandAmf0) continue;
                const std::vector<Amf0Value> values = decodeCommand(message);
                if (values.empty() || !values[0].string() || *values[0].string() != "onStatus") {
                    continue;
                }
                const Amf0Value* level = values.size() >= 4 ? values[3].property("level") : nullptr;
                if (level && level->string() && *level->string() == "error") {
                    self->log_.write(
                        TransportLogLevel::warning,
                        fmt::format("Stream ended by the server: {}", statusCode(values)));
                    // Leaves the loop for the common end below, so an error status closes the
                    // connection just as a failed read does.
                    break;
                }
            }
        } catch (const std::exception& error) {
            if (!self->closed_ && !self->finishing_) {
                self->log_.write(TransportLogLevel::warning,
                                 fmt::format("Connection ended: {}", error.what()));
            }
        }
        self->fail();
    }

    // Takes one sample per interval and calls the callback on the I/O context, so a slow callback
    // would hold up sending and reading as well. fail cancels the timer to end the loop.
    static awaitable<void> monitorLoop(std::shared_ptr<Session> self) {
        while (!self->closed_) {
            self->monitorTimer_.expires_after(self->configuration_.monitorInterval);
            std::error_code cancelled;
            co_await self->monitorTimer_.async_wait(asio::redirect_error(use_awaitable, cancelled));
            if (cancelled || self->closed_) break;
            const std::optional<NetworkMonitor::Report> report = self->monitor_.sample(self->now());
            if (report && self->monitorCallback_) {
                self->monitorCallback_(report->event, report->measurement);
            }
        }
    }

    // First, so that the thread outlives everything of the session that runs on it.
    std::shared_ptr<IoThreads> io_;
    RtmpClientConfiguration configuration_;
    // Keeps the log alive for the reference below, so it must be declared first and must not be
    // null.
    std::shared_ptr<PrivateTransportLog> logHolder_;
    PrivateTransportLog& log_;
    // Declared before `tls_`, which is constructed from it.
    asio::ssl::context tlsContext_;
    asio::ssl::stream<Tcp::socket> tls_;
    asio::steady_timer wake_;
    asio::steady_timer drained_;
    asio::steady_timer monitorTimer_;
    asio::steady_timer deadline_;
    RtmpEndpoint endpoint_;
    RtmpChunkStream chunks_;
    NetworkMonitor monitor_;
    Monitor monitorCallback_;
    std::deque<std::vector<std::uint8_t>> queue_;
    // How much of the front message is already written; back to 0 whenever that message is
    // removed.
    std::size_t frontOffset_ = 0;
    // Messages already decoded but not yet taken by nextMessage.
    std::deque<RtmpMessage> inbox_;
    std::uint64_t received_ = 0;
    std::uint64_t lastAcknowledged_ = 0;
    // Zero until the server names a window, and while it is zero no acknowledgements are sent.
    std::uint32_t acknowledgementWindow_ = 0;
    // The last number given out; the first command of a session gets 1.
    std::uint64_t transaction_ = 0;
    std::uint32_t streamId_ = 0;
    // Atomic because connected() reads these two from the caller's thread; the plain members below
    // are used on the I/O context only.
    std::atomic<bool> connected_{false};
    std::atomic<bool> closed_{false};
    bool published_ = false;
    bool finishing_ = false;
    bool timedOut_ = false;
    std::uint64_t deadlineGeneration_ = 0;
};

// All sessions of this client share `io_`, so replacing a session does not replace its thread.
RtmpClient::RtmpClient(RtmpClientConfiguration configuration,
                       std::shared_ptr<PrivateTransportLog> log)
    : configuration_(std::move(configuration)),
      log_(std::move(log)),
      io_(std::make_shared<IoThreads>("quelvo.rtmp", 1)) {}

// Dropping the pointer would not end a running session, because its coroutines own it too. The
// close makes them finish, and the session's own share of `io_` keeps the context there for that.
RtmpClient::~RtmpClient() {
    close();
}

// Copies the pointer under the lock, so the caller can go on without it while connect swaps in
// another session.
std::shared_ptr<RtmpClient::Session> RtmpClient::current() const {
    std::lock_guard guard(lock_);
    return session_;
}

void RtmpClient::connect(std::string url, Done done) {
    auto session = std::make_shared<Session>(io_, configuration_, log_);
    std::shared_ptr<Session> previous;
    {
        std::lock_guard guard(lock_);
        previous = std::exchange(session_, session);
        // Under the same lock as the exchange, so a concurrent setMonitor either has its callback
        // passed on here or already finds the new session.
        if (monitor_) session->setMonitor(monitor_);
    }
    // The old session is closed even if the new connection fails later; a flow still running in it
    // ends with an error through its own `done`.
    if (previous) previous->close();
    session->start(
        [url = std::move(url)](std::shared_ptr<Session> self) { return self->connectFlow(url); },
        std::move(done));
}

void RtmpClient::publish(Secret streamKey, RtmpStreamMetadata metadata, Done done) {
    std::shared_ptr<Session> session = current();
    // Stands in when connect was never called. It is not connected, so publishFlow fails with
    // `disconnected` and the caller hears of it through `done`, as with any other failure.
    if (!session) session = std::make_shared<Session>(io_, configuration_, log_);
    session->start(
        [streamKey = std::move(streamKey), metadata](std::shared_ptr<Session> self) {
            return self->publishFlow(streamKey, metadata);
        },
        std::move(done));
}

// Remembered for later sessions and passed to the present one, so it may be called before or after
// connect.
void RtmpClient::setMonitor(Monitor monitor) {
    std::lock_guard guard(lock_);
    monitor_ = std::move(monitor);
    if (session_) session_->setMonitor(monitor_);
}

bool RtmpClient::connected() const {
    const std::shared_ptr<Session> session = current();
    return session && session->connected();
}

// Without a session the frame is dropped silently; a session that is not publishing drops it too.
void RtmpClient::sendVideo(std::uint32_t timestamp, std::vector<std::uint8_t> body) {
    if (auto session = current())
        session->sendMedia(RtmpMessageType::video, timestamp, std::move(body));
}

void RtmpClient::sendAudio(std::uint32_t timestamp, std::vector<std::uint8_t> body) {
    if (auto session = current())
        session->sendMedia(RtmpMessageType::audio, timestamp, std::move(body));
}

// Returns at once, as the closing is only posted. Queued data that is not yet written is lost;
// finish is the way to send it first.
void RtmpClient::close() {
    if (auto session = current()) session->close();
}

// Without a session a new one is closed straight away, so `done` is called in this case too and
// reports success.
void RtmpClient::finish(Done done) {
    std::shared_ptr<Session> session = current();
    if (!session) session = std::make_shared<Session>(io_, configuration_, log_);
    session->start([](std::shared_ptr<Session> self) { return self->finishFlow(); },
                   std::move(done));
}

}  // namespace quelvo
