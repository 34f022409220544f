/*
 * Runs a private nginx in a temporary folder and follows it through the files that appear there.
 * The constructor makes the folder and, for RTMPS, the certificates, then calls tryStart(), which
 * picks ports, writes the configuration, launches the child and waits until it answers. restart()
 * launches again from the same configuration and ports. The waiting methods poll for a marker
 * file, log lines or the pid file until a deadline, and put nginx's error log into what they
 * throw.
 */
#include "peers/NginxRtmpServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quelvo::peers {
namespace {

using Clock = std::chrono::steady_clock;

// Fixed paths, not looked up in PATH: nginx and its rtmp and stream modules have to be installed
// exactly here.
constexpr const char* nginxProgram = "/usr/sbin/nginx";
constexpr const char* moduleFolder = "/usr/lib/nginx/modules";
constexpr int startAttempts = 3;
constexpr std::chrono::milliseconds pollInterval{20};
// nginx closes the recording when the publisher leaves, then runs this to mark it closed.
constexpr const char* closedSuffix = ".closed";

sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Ports the kernel hands out for port 0, released again for nginx to take; all are held until
// the last is picked so that they differ.
template <std::size_t Count>
std::array<unsigned short, Count> freeLoopbackPorts() {
    std::array<int, Count> sockets{};
    std::array<unsigned short, Count> ports{};
    for (std::size_t i = 0; i < Count; ++i) {
        // Close-on-exec keeps a child process started meanwhile from inheriting the socket and so
        // holding the port.
        sockets[i] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (sockets[i] < 0 ||
            bind(sockets[i], reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(sockets[i], reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("nginx test server: no free loopback port");
        }
        ports[i] = ntohs(address.sin_port);
    }
    for (int descriptor : sockets) close(descriptor);
    return ports;
}

// Tells only that something listens on the port, not that it is this nginx; acceptsConnections()
// therefore checks the pid file first.
bool acceptsConnection(unsigned short port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return false;
    const sockaddr_in address = loopback(port);
    const bool connected =
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(descriptor);
    return connected;
}

// A file that cannot be opened reads as empty text, so the callers can poll a log before nginx has
// created it.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// mkdtemp puts the real name over the six X's in `pattern` itself and creates the folder with
// access for its owner only.
std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelvo-nginx.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("nginx test server: cannot make a temporary folder");
    }
    return pattern;
}

}  // namespace

NginxRtmpServer::NginxRtmpServer() : NginxRtmpServer(Options{}) {}

// Members are initialized in the order the class declares them, and recordingFolder_ is built from
// folder_, so folder_ has to stay declared first.
NginxRtmpServer::NginxRtmpServer(Options options)
    : application_(std::move(options.application)),
      dropIdlePublisher_(options.dropIdlePublisher),
      folder_(makeFolder()),
      recordingFolder_(folder_ + "/recordings") {
    try {
        std::filesystem::create_directory(recordingFolder_);
        if (options.rtmps) {
            authority_ = std::make_unique<TestCertificateAuthority>(options.tlsHostNames);
        }
        for (int attempt = 0; attempt < startAttempts; ++attempt) {
            // Only an nginx that has exited leads to another attempt; one that runs but never
            // answers makes tryStart() throw, which leaves the loop at once.
            if (tryStart()) return;
        }
        throw std::runtime_error("nginx did not start: " + errorLog());
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the same cleanup happens
        // here. nginx stops first, so that it no longer writes into the folder being removed.
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
}

NginxRtmpServer::~NginxRtmpServer() {
    stop();
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string NginxRtmpServer::rtmpURL(std::string_view application) const {
    return fmt::format("rtmp://127.0.0.1:{}/{}", rtmpPort_, application);
}

std::string NginxRtmpServer::rtmpsURL(std::string_view application) const {
    if (!authority_) throw std::logic_error("this nginx test server has no RTMPS");
    return fmt::format("rtmps://127.0.0.1:{}/{}", rtmpsPort_, application);
}

const std::string& NginxRtmpServer::caCertificatePath() const {
    if (!authority_) throw std::logic_error("this nginx test server has no RTMPS");
    return authority_->caCertificatePath();
}

// Has to agree with record_path and "record_unique off" in writeConfiguration(): the key "abc"
// records to abc.flv with no time stamp in the name.
std::string NginxRtmpServer::recordingPath(std::string_view streamKey) const {
    return fmt::format("{}/{}.flv", recordingFolder_, streamKey);
}

std::string NginxRtmpServer::waitForRecording(std::string_view streamKey,
                                              std::chrono::milliseconds timeout) const {
    const std::string path = recordingPath(streamKey);
    const Clock::time_point deadline = Clock::now() + timeout;
    // The .flv file exists as soon as recording starts, so only the marker tells that it is
    // complete. The marker is looked for before the deadline is checked, so even a timeout of 0
    // finds a recording already closed.
    while (!std::filesystem::exists(path + closedSuffix)) {
        if (Clock::now() >= deadline) {
            throw std::runtime_error(
                fmt::format("nginx did not close the recording {} within {} ms: {}", path,
                            timeout.count(), errorLog()));
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return path;
}

std::vector<std::string> NginxRtmpServer::waitForTlsSessions(
    std::size_t count, std::chrono::milliseconds timeout) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        std::vector<std::string> sessions;
        std::istringstream lines(readFile(folder_ + "/tls-sessions.log"));
        // The whole log is read again in each round, so `count` is a total since the server was
        // made, not since this call, and the result may hold more lines than asked for. A log not
        // there yet counts as no sessions.
        for (std::string line; std::getline(lines, line);) sessions.push_back(line);
        if (sessions.size() >= count) return sessions;
        if (Clock::now() >= deadline) {
            throw std::runtime_error(fmt::format("nginx logged {} of {} TLS sessions: {}",
                                                 sessions.size(), count, errorLog()));
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

std::string NginxRtmpServer::pidPath() const {
    return folder_ + "/nginx.pid";
}

std::string NginxRtmpServer::errorLog() const {
    std::string log = readFile(folder_ + "/error.log");
    if (nginx_) log += nginx_->standardError();
    return log;
}

void NginxRtmpServer::stop() {
    if (nginx_) nginx_->stop();
}

// False when nginx gave up at once (a port taken meanwhile, say), so that new ports are tried.
bool NginxRtmpServer::tryStart() {
    const auto ports = freeLoopbackPorts<2>();
    rtmpPort_ = ports[0];
    // Two ports are picked either way, but the second is used only with RTMPS. Whether authority_
    // is set is what decides on RTMPS throughout the class.
    rtmpsPort_ = authority_ ? ports[1] : 0;
    writeConfiguration();
    launch();
    // False here means that the child has exited; a timeout throws instead.
    if (acceptsConnections()) return true;
    nginx_->stop();
    return false;
}

void NginxRtmpServer::launch() {
    // A killed nginx leaves its pid file behind, and only a new one says the ports are taken.
    std::filesystem::remove(pidPath());
    // "daemon off" keeps the nginx master as the direct child; otherwise it would fork away, and
    // pid(), stop() and hasExited() would concern a process that is already gone.
    nginx_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{nginxProgram, "-c", folder_ + "/nginx.conf", "-p", folder_ + "/",
                                 "-e", folder_ + "/error.log", "-g", "daemon off;"});
}

void NginxRtmpServer::kill() {
    if (nginx_) nginx_->stop(std::chrono::milliseconds(0));
}

// nginx.conf is not written again, so URLs handed out earlier stay valid, and recordings and logs
// in the folder are kept. The wait for the old ports and the wait for the new server each have
// their own startTimeout, so besides the stop this can take up to about 20 s.
void NginxRtmpServer::restart() {
    stop();
    // The workers of the nginx just ended may hold its ports a moment longer; one that still
    // answers would pass for the new server.
    const Clock::time_point deadline = Clock::now() + startTimeout;
    while (acceptsConnection(rtmpPort_) || (authority_ && acceptsConnection(rtmpsPort_))) {
        if (Clock::now() >= deadline) {
            throw std::runtime_error("the ended nginx still holds its ports: " + errorLog());
        }
        std::this_thread::sleep_for(pollInterval);
    }
    launch();
    if (!acceptsConnections()) {
        throw std::runtime_error("nginx did not start again on its ports: " + errorLog());
    }
}

// nginx writes its pid file once every port is bound. Until then the ports may answer for
// someone else: a port it was given can be taken between its release and nginx's bind, and
// nginx then keeps trying to bind it for seconds before it gives up.
bool NginxRtmpServer::acceptsConnections() {
    const Clock::time_point deadline = Clock::now() + startTimeout;
    // Three ways out: true once every port answers, false when the child exits first, and an
    // exception when startTimeout passes with nginx still running.
    while (!nginx_->hasExited()) {
        if (std::filesystem::exists(pidPath()) && acceptsConnection(rtmpPort_) &&
            (!authority_ || acceptsConnection(rtmpsPort_))) {
            return true;
        }
        if (Clock::now() >= deadline) {
            throw std::runtime_error(
                fmt::format("nginx did not accept connections within {} ms: {}",
                            startTimeout.count(), errorLog()));
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}

void NginxRtmpServer::writeConfiguration() const {
    std::string configuration = fmt::format(
        "load_module \"{0}/ngx_rtmp_module.so\";\n"
        "load_module \"{0}/ngx_stream_module.so\";\n",
        moduleFolder);
    // As root nginx would hand its workers to "nobody", who cannot write this private folder.
    if (geteuid() == 0) configuration += "user root;\n";
    // Doubled braces come out as single ones; the numbers refer to the arguments after the text,
    // in order from 0. {3} puts the closed suffix after nginx's own $path, so abc.flv gets the
    // marker abc.flv.closed that waitForRecording() looks for. {5} is either a whole
    // drop_idle_publisher line or nothing.
    configuration += fmt::format(
        "pid \"{6}\";\n"
        "error_log \"{0}/error.log\" info;\n"
        "worker_processes 1;\n"
        "events {{ worker_connections 256; }}\n"
        "rtmp {{\n"
        "  access_log \"{0}/access.log\";\n"
        "  server {{\n"
        "    listen 127.0.0.1:{1};\n"
        "    application {4} {{\n"
        "      live on;\n"
        "      record all;\n"
        "      record_path \"{2}\";\n"
        "      record_unique off;\n"
        "      exec_record_done /usr/bin/touch $path{3};\n"
        "{5}"
        "    }}\n"
        "  }}\n"
        "}}\n",
        folder_, rtmpPort_, recordingFolder_, closedSuffix, application_,
        dropIdlePublisher_
            ? fmt::format("      drop_idle_publisher {}s;\n", dropIdlePublisher_->count())
            : std::string(),
        pidPath());
    // This block takes TLS on rtmpsPort_ and passes the decrypted bytes to rtmpPort_, so RTMPS
    // publishers reach the same application and recordings as plain ones. nginx writes the access
    // line when a session ends, which is why waitForTlsSessions() sees ended sessions only.
    if (authority_) {
        configuration += fmt::format(
            "stream {{\n"
            "  log_format sessions \"$status $upstream_bytes_sent\";\n"
            "  access_log \"{4}/tls-sessions.log\" sessions;\n"
            "  server {{\n"
            "    listen 127.0.0.1:{0} ssl;\n"
            "    ssl_certificate \"{1}\";\n"
            "    ssl_certificate_key \"{2}\";\n"
            "    proxy_pass 127.0.0.1:{3};\n"
            "  }}\n"
            "}}\n",
            rtmpsPort_, authority_->serverCertificatePath(), authority_->serverKeyPath(), rtmpPort_,
            folder_);
    }
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before launch() starts nginx on it.
    std::ofstream(folder_ + "/nginx.conf") << configuration;
}

}  // namespace quelvo::peers
