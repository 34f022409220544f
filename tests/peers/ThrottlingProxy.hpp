#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quelvo::peers {

// A TCP proxy on loopback in front of `targetPort` that passes what clients send at most at a
// set rate, as a congested uplink would; replies pass freely. It can also go silent as a dead
// path does: bytes are held, not refused, and neither end hears of the other's close. Its receive
// buffers are small, so that a sender's backlog stays with the sender instead of in the proxy's
// kernel buffers.
class ThrottlingProxy {
  public:
    explicit ThrottlingProxy(std::uint16_t targetPort);
    // Closes every connection and the listening socket.
    ~ThrottlingProxy();
    ThrottlingProxy(const ThrottlingProxy&) = delete;
    ThrottlingProxy& operator=(const ThrottlingProxy&) = delete;

    std::uint16_t port() const { return port_; }
    // Bytes per second from clients to the target; 0 lifts the limit.
    void setUpstreamRate(std::int64_t bytesPerSecond) { rate_ = bytesPerSecond; }
    // From now on nothing passes on the open connections, nor on new ones, in either direction.
    void blackHole();
    // Connections made from now on pass again; the ones cut off stay silent, so the target holds
    // its end of them until it notices by itself.
    void restore();

  private:
    void acceptLoop();
    void pump(int from, int to, bool throttled, const std::atomic<bool>& silent);

    std::uint16_t targetPort_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::atomic<std::int64_t> rate_{0};
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::vector<int> sockets_;
    bool blackHoled_ = false;
    std::vector<std::unique_ptr<std::atomic<bool>>> silenced_;
    std::vector<std::thread> pumps_;
    std::thread acceptor_;
};

}  // namespace quelvo::peers
