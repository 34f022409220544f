/*
 * An acceptor thread pairs each accepted client with a new connection to the target and starts two
 * pump threads for the pair, one per direction. Pumps only shut sockets down; the destructor
 * closes the descriptors after joining them, so a pump never works on a number the system has
 * reused. lock_ guards the lists and blackHoled_ while connections are added, whereas the pumps
 * read only atomics.
 */
#include "peers/ThrottlingProxy.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

#include "peers/LoopbackSockets.hpp"

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

constexpr int smallBuffer = 16 * 1024;
constexpr int pollMilliseconds = 20;
// The division by 100 in pump relies on this being a hundredth of a second; change both together.
constexpr auto slice = 10ms;

}  // namespace

ThrottlingProxy::ThrottlingProxy(std::uint16_t targetPort) : targetPort_(targetPort) {
    listener_ = listenOnLoopback(port_, 8, smallBuffer);
    if (listener_ < 0) throw std::runtime_error("throttling proxy: cannot listen on loopback");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ThrottlingProxy::~ThrottlingProxy() {
    stopping_ = true;
    // Joined first, so that no socket or pump can be added while the lists are walked below.
    acceptor_.join();
    {
        std::lock_guard guard(lock_);
        // Wakes pumps blocked in a receive or send, which would otherwise not look at stopping_.
        for (int descriptor : sockets_) shutdown(descriptor, SHUT_RDWR);
    }
    for (std::thread& pump : pumps_) pump.join();
    for (int descriptor : sockets_) close(descriptor);
    close(listener_);
}

void ThrottlingProxy::acceptLoop() {
    while (!stopping_) {
        // The timeout lets the loop see stopping_ within about 20 ms even when nobody connects.
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, pollMilliseconds) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = connectToLoopback(targetPort_);
        if (server < 0) {
            close(client);
            continue;
        }
        std::lock_guard guard(lock_);
        sockets_.insert(sockets_.end(), {client, server});
        // The flag lives on the heap because both pumps keep a reference to it while the vector
        // grows. It is created under the lock blackHole takes, so a new connection cannot slip
        // past a cut.
        const auto& silent =
            *silenced_.emplace_back(std::make_unique<std::atomic<bool>>(blackHoled_));
        pumps_.emplace_back(
            [this, client, server, &silent] { pump(client, server, true, silent); });
        pumps_.emplace_back(
            [this, client, server, &silent] { pump(server, client, false, silent); });
    }
}

void ThrottlingProxy::blackHole() {
    std::lock_guard guard(lock_);
    blackHoled_ = true;
    for (const auto& silent : silenced_) *silent = true;
}

void ThrottlingProxy::restore() {
    std::lock_guard guard(lock_);
    blackHoled_ = false;
}

void ThrottlingProxy::pump(int from, int to, bool throttled, const std::atomic<bool>& silent) {
    std::array<std::uint8_t, 64 * 1024> buffer{};
    auto sliceStart = std::chrono::steady_clock::now();
    std::int64_t sentInSlice = 0;
    while (!stopping_) {
        if (silent) {
            // Nothing is read here, so data and closes wait unseen in the kernel while the loop
            // still notices stopping_.
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
            continue;
        }
        std::size_t allowed = buffer.size();
        const std::int64_t rate = rate_;
        if (throttled && rate > 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - sliceStart >= slice) {
                sliceStart = now;
                sentInSlice = 0;
            }
            // A rate of 50000 gives 500 bytes per slice: after 300 sent, the next receive takes at
            // most 200, and at 500 the pump sleeps until the slice ends. The minimum of one keeps
            // very low rates moving.
            const std::int64_t perSlice = std::max<std::int64_t>(1, rate / 100);
            if (sentInSlice >= perSlice) {
                std::this_thread::sleep_until(sliceStart + slice);
                continue;
            }
            allowed = std::size_t(std::min<std::int64_t>(perSlice - sentInSlice, allowed));
        }
        pollfd waiting{from, POLLIN, 0};
        if (poll(&waiting, 1, pollMilliseconds) <= 0) continue;
        const ssize_t count = recv(from, buffer.data(), allowed, 0);
        if (count <= 0 || !sendAll(to, buffer.data(), std::size_t(count))) break;
        sentInSlice += count;
    }
    // Passes on the end of this direction only; the opposite pump can still deliver replies.
    shutdown(to, SHUT_WR);
}

}  // namespace quelvo::peers
