/*
 * Answers CONNECT requests on a loopback port and copies bytes between each accepted client and
 * the local server its host name is mapped to. One thread accepts; each client gets a thread that
 * runs serve(), which reads the request head, lets open() accept or refuse it and then stays in
 * relay(). lock_ guards the lists these threads share with the test. Tunnel threads only shut
 * sockets down; the destructor closes them once the threads have been joined.
 */
#include "peers/ConnectTunnelProxy.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <utility>

#include "peers/LoopbackSockets.hpp"

namespace quelvo::peers {
namespace {

// The longest the loops stay in poll() before they look at stopping_ again.
constexpr int pollMilliseconds = 20;
constexpr std::size_t longestHead = 8 * 1024;
constexpr const char* established = "HTTP/1.1 200 Connection established\r\n\r\n";
constexpr const char* forbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string lowered(std::string text) {
    // tolower() is undefined for a negative char, hence the unsigned parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

ConnectTunnelProxy::ConnectTunnelProxy(std::map<std::string, int> routes)
    : routes_(std::move(routes)) {
    listener_ = listenOnLoopback(port_, 16);
    if (listener_ < 0) throw std::runtime_error("tunnel proxy: cannot listen on loopback");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ConnectTunnelProxy::~ConnectTunnelProxy() {
    stopping_ = true;
    // The acceptor goes first, so that no client or thread is added afterwards. Sockets are shut
    // down before the joins to wake blocked tunnels, but closed after them, so no thread uses a
    // number that was given out anew.
    acceptor_.join();
    {
        std::lock_guard guard(lock_);
        for (int descriptor : sockets_) shutdown(descriptor, SHUT_RDWR);
    }
    for (std::thread& tunnel : tunnels_) tunnel.join();
    for (int descriptor : sockets_) close(descriptor);
    close(listener_);
}

std::string ConnectTunnelProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ConnectTunnelProxy::asked() const {
    std::lock_guard guard(lock_);
    return asked_;
}

std::vector<std::string> ConnectTunnelProxy::refused() const {
    std::lock_guard guard(lock_);
    return refused_;
}

void ConnectTunnelProxy::note(const std::string& target, bool accepted) {
    std::lock_guard guard(lock_);
    asked_.push_back(target);
    if (!accepted) refused_.push_back(target);
}

void ConnectTunnelProxy::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, pollMilliseconds) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard guard(lock_);
        sockets_.push_back(client);
        tunnels_.emplace_back([this, client] { serve(client); });
    }
}

void ConnectTunnelProxy::serve(int client) {
    // The client waits for the answer before it sends anything through the tunnel, so the
    // head is all there is to read first.
    std::string head;
    std::array<char, 1024> buffer{};
    // The size is checked before each read, so a head may reach 8192 + 1023 bytes; whatever has
    // arrived by then goes to open().
    while (!stopping_ && head.find("\r\n\r\n") == std::string::npos && head.size() < longestHead) {
        pollfd waiting{client, POLLIN, 0};
        if (poll(&waiting, 1, pollMilliseconds) <= 0) continue;
        const ssize_t count = recv(client, buffer.data(), buffer.size(), 0);
        if (count <= 0) return;
        head.append(buffer.data(), std::size_t(count));
    }
    if (stopping_) return;
    const int server = open(client, head);
    if (server < 0) {
        shutdown(client, SHUT_RDWR);
        return;
    }
    {
        std::lock_guard guard(lock_);
        sockets_.push_back(server);
    }
    relay(client, server);
}

int ConnectTunnelProxy::open(int client, const std::string& head) {
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::string method = "CONNECT ";
    const std::size_t targetEnd = line.find(' ', method.size());
    if (!line.starts_with(method) || targetEnd == std::string::npos) {
        note(line, false);
        sendAll(client, forbidden, std::char_traits<char>::length(forbidden));
        return -1;
    }
    // From "CONNECT Page.test:443 HTTP/1.1" the target is "Page.test:443" and the host looked up
    // is "page.test". Without a colon the whole target is the host, and the check below refuses
    // it.
    const std::string target = line.substr(method.size(), targetEnd - method.size());
    const std::size_t colon = target.rfind(':');
    const std::string host = lowered(target.substr(0, colon));
    const auto route = routes_.find(host);
    const int server =
        colon != std::string::npos && target.substr(colon + 1) == "443" && route != routes_.end()
            ? connectToLoopback(std::uint16_t(route->second))
            : -1;
    // Written down before the answer goes out, so once a client has its answer, its target is in
    // asked().
    note(target, server >= 0);
    if (server < 0) {
        sendAll(client, forbidden, std::char_traits<char>::length(forbidden));
        return -1;
    }
    sendAll(client, established, std::char_traits<char>::length(established));
    return server;
}

void ConnectTunnelProxy::relay(int client, int server) {
    std::array<std::uint8_t, 64 * 1024> buffer{};
    // Each direction ends on its own; the tunnel ends when both have.
    bool flowing[2] = {true, true};
    const int from[2] = {client, server};
    const int to[2] = {server, client};
    while (!stopping_ && (flowing[0] || flowing[1])) {
        // poll() ignores -1, so an ended direction cannot keep waking the loop.
        pollfd waiting[2] = {{flowing[0] ? from[0] : -1, POLLIN, 0},
                             {flowing[1] ? from[1] : -1, POLLIN, 0}};
        if (poll(waiting, 2, pollMilliseconds) <= 0) continue;
        for (int side = 0; side < 2; ++side) {
            if (!flowing[side] || waiting[side].revents == 0) continue;
            const ssize_t count = recv(from[side], buffer.data(), buffer.size(), 0);
            // The end of one side is passed on as a half-close: a client that has finished sending
            // still gets the rest of the reply.
            if (count <= 0 || !sendAll(to[side], buffer.data(), std::size_t(count))) {
                flowing[side] = false;
                shutdown(to[side], SHUT_WR);
            }
        }
    }
}

}  // namespace quelvo::peers
