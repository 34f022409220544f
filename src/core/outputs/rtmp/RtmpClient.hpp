#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodedError.hpp"
#include "base/Secret.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/rtmp/NetworkMonitor.hpp"
#include "platform/IoThreads.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

enum class RtmpError {
    invalidURL,        // not rtmp:// or rtmps:// with a host and an application
    connectionFailed,  // name lookup or connect failed
    untrustedPeer,     // the RTMPS certificate chain or host name did not verify
    handshakeFailed,   // TLS or RTMP handshake broke off
    refused,           // the server answered connect or publish with an error
    nameInUse,         // the server refused the publish: a stream holds that name already
    timedOut,
    disconnected,       // the connection ended (or was closed) while waiting
    protocolViolation,  // the server sent what RTMP does not allow
};

// Short texts without the URL or the stream key, for the private log.
std::string_view describe(RtmpError error);

using RtmpFailure = CodedError<RtmpError>;

// Where an RTMP URL leads: "rtmp[s]://host[:port]/app[/more]".
struct RtmpEndpoint {
    bool secure = false;
    std::string host;
    std::uint16_t port = 0;
    std::string application;
    std::string tcUrl;

    // Throws RtmpFailure(invalidURL).
    static RtmpEndpoint parse(std::string_view url);
    // For the log: scheme, host and port, never the path or credentials.
    std::string describeForLog() const;
};

struct RtmpClientConfiguration {
    // A host and port that connect to another address and port instead of where name lookup
    // leads; the certificate is still checked against the host. Only tests set one, to reach an
    // ingest host's stand-in on loopback.
    struct ResolveEntry {
        std::string host;
        std::uint16_t port = 0;
        std::string address;
        std::uint16_t addressPort = 0;
    };

    // Certificate authorities to trust instead of the system store (tests use their own).
    std::filesystem::path caFile;
    std::optional<ResolveEntry> resolveEntry = std::nullopt;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds replyTimeout{3000};
    std::uint32_t chunkSize = 8192;
    // Kept small so that a backlog stays in our queue, where the monitor sees it.
    int sendBufferBytes = 64 * 1024;
    std::chrono::milliseconds monitorInterval{1000};
    // How long `finish` waits for the queue to reach the server before it cuts the connection.
    std::chrono::milliseconds drainTimeout{3000};
};

// What the stream announces in its metadata.
struct RtmpStreamMetadata {
    int width = 1280;
    int height = 720;
    double frameRate = 30;
    std::int64_t videoBitrate = 0;
    std::int64_t audioBitrate = 0;
    int audioSampleRate = 48000;
};

// A publishing RTMP client over TCP, or TLS for rtmps (the certificate chain and host name are
// always verified). Every network step runs on the client's own thread; the calls here are safe
// from any thread and never block. Media goes into our send queue, which the network monitor
// measures; completions are called on the client's thread. Each `connect` begins a new
// connection on the same thread and ends the one before.
class RtmpClient {
  public:
    using Done = std::function<void(Outcome<void>)>;
    using Monitor = std::function<void(MonitorEvent, const NetworkMeasurement&)>;

    // The log is shared: the client's thread may outlive the client by a moment.
    RtmpClient(RtmpClientConfiguration configuration, std::shared_ptr<PrivateTransportLog> log);
    // Closes the connection; a pending `connect` or `publish` is dropped uncompleted.
    ~RtmpClient();
    RtmpClient(const RtmpClient&) = delete;
    RtmpClient& operator=(const RtmpClient&) = delete;

    // Connects, shakes hands and sends the RTMP connect command.
    void connect(std::string url, Done done);
    // releaseStream, FCPublish, createStream and publish as a live stream under `streamKey`; then
    // the metadata, and from then on the send queue and the monitor run.
    void publish(Secret streamKey, RtmpStreamMetadata metadata, Done done);
    // Called on the client's thread once per monitor interval while published; kept for every
    // later connection.
    void setMonitor(Monitor monitor);

    bool connected() const;
    // FLV tag bodies with their timestamps in milliseconds.
    void sendVideo(std::uint32_t timestamp, std::vector<std::uint8_t> body);
    void sendAudio(std::uint32_t timestamp, std::vector<std::uint8_t> body);
    // Ends the connection; safe to call more than once.
    void close();
    // Ends the connection once the server has everything queued, or after `drainTimeout`; `done`
    // is always called, also when there was nothing to send.
    void finish(Done done);

    class Session;

  private:
    std::shared_ptr<Session> current() const;

    RtmpClientConfiguration configuration_;
    std::shared_ptr<PrivateTransportLog> log_;
    std::shared_ptr<IoThreads> io_;
    mutable std::mutex lock_;  // guards what follows
    std::shared_ptr<Session> session_;
    Monitor monitor_;
};

}  // namespace quelvo
