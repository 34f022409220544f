#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quelvo::peers {

// An HTTP proxy on loopback that opens CONNECT tunnels to port 443 of the host names it is
// given, each leading to a port on 127.0.0.1, and refuses everything else: a client sent
// through it reaches pages of those names, served on this host, and nothing beyond.
class ConnectTunnelProxy {
  public:
    // `routes`: host name (lower case) to the loopback port its tunnels lead to.
    explicit ConnectTunnelProxy(std::map<std::string, int> routes);
    // Closes every tunnel and the listening socket.
    ~ConnectTunnelProxy();
    ConnectTunnelProxy(const ConnectTunnelProxy&) = delete;
    ConnectTunnelProxy& operator=(const ConnectTunnelProxy&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;
    // Every tunnel asked for ("host:port" as the client wrote it, or the request line of
    // anything that was no CONNECT), in order of arrival.
    std::vector<std::string> asked() const;
    // Those of them that were refused.
    std::vector<std::string> refused() const;

  private:
    void acceptLoop();
    void serve(int client);
    // The tunnel's loopback end for a request head, or -1 after answering the refusal.
    int open(int client, const std::string& head);
    void relay(int client, int server);
    void note(const std::string& target, bool accepted);

    std::map<std::string, int> routes_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<std::string> asked_;
    std::vector<std::string> refused_;
    std::vector<int> sockets_;
    std::vector<std::thread> tunnels_;
    std::thread acceptor_;
};

}  // namespace quelvo::peers
