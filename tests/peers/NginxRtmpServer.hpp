#pragma once

#include "peers/ChildProcess.hpp"
#include "peers/TestCertificateAuthority.hpp"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo::peers {

// An RTMP server on loopback that records every stream published to its "live" application, as
// a broadcast service receives it: nginx with the rtmp module, started in a folder of its own.
// With `rtmps`, nginx's stream module terminates TLS in front of it with a server certificate
// from a certificate authority made for this server.
class NginxRtmpServer {
  public:
    struct Options {
        bool rtmps = false;
        // Host names the RTMPS certificate names besides 127.0.0.1 and localhost.
        std::vector<std::string> tlsHostNames = {};
        // The application that records; a path such as "a/b/c" is matched as a whole.
        std::string application = "live";
        // How long a publisher may send nothing before nginx ends its session; by default it
        // holds a silent session until its pings go unanswered for minutes.
        std::optional<std::chrono::seconds> dropIdlePublisher = std::nullopt;
    };

    static constexpr std::chrono::milliseconds startTimeout{10000};

    NginxRtmpServer();
    explicit NginxRtmpServer(Options options);
    // Stops nginx and removes its folder, recordings included.
    ~NginxRtmpServer();
    NginxRtmpServer(const NginxRtmpServer&) = delete;
    NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;

    // "rtmp://127.0.0.1:PORT/live"; a stream is published at that URL + "/" + its key.
    std::string rtmpURL(std::string_view application = "live") const;
    // "rtmps://127.0.0.1:TLSPORT/live"; only with `rtmps`.
    std::string rtmpsURL(std::string_view application = "live") const;
    // The authority that signed the RTMPS certificate; only with `rtmps`.
    const std::string& caCertificatePath() const;

    // The FLV file nginx writes while `streamKey` is published.
    std::string recordingPath(std::string_view streamKey) const;
    // Waits at most `timeout` until nginx has closed the recording of `streamKey` (the publisher
    // went away); returns its path, or throws with the error log.
    std::string waitForRecording(std::string_view streamKey,
                                 std::chrono::milliseconds timeout) const;

    // Waits at most `timeout` until nginx has logged `count` ended RTMPS sessions (only with
    // `rtmps`); each line is "STATUS BYTES", the bytes it passed on to the RTMP server ("-" when
    // it never reached it).
    std::vector<std::string> waitForTlsSessions(std::size_t count,
                                                std::chrono::milliseconds timeout) const;

    std::string errorLog() const;
    // The nginx master process; its workers share its process group.
    pid_t pid() const { return nginx_->pid(); }
    // Stops nginx (SIGTERM, then SIGKILL after a bounded wait) and reaps it.
    void stop();
    // Ends nginx at once (SIGKILL to its group), as a crash would: recordings stay unclosed.
    void kill();
    // Starts a stopped nginx again on the same ports; throws if it cannot take them back.
    void restart();

  private:
    bool tryStart();
    void launch();
    void writeConfiguration() const;
    bool acceptsConnections();
    std::string pidPath() const;

    std::string application_;
    std::optional<std::chrono::seconds> dropIdlePublisher_;
    std::string folder_;
    std::string recordingFolder_;
    std::unique_ptr<TestCertificateAuthority> authority_;
    std::unique_ptr<ChildProcess> nginx_;
    unsigned short rtmpPort_ = 0;
    unsigned short rtmpsPort_ = 0;
};

}  // namespace quelvo::peers
