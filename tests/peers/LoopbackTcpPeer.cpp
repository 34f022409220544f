#include "peers/LoopbackTcpPeer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quelvo::peers {

LoopbackTcpPeer::LoopbackTcpPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, so bind() lets the kernel pick a free one; getsockname() has to run
    // after it to learn which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener_);
        throw std::runtime_error("no loopback listener");
    }
    port_ = ntohs(address.sin_port);
}

LoopbackTcpPeer::~LoopbackTcpPeer() {
    closeConnection();
    ::close(listener_);
}

void LoopbackTcpPeer::accept() {
    peer_ = ::accept(listener_, nullptr, nullptr);
    // Without Nagle's delay a small write goes out at once instead of waiting for an
    // acknowledgement.
    const int one = 1;
    ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void LoopbackTcpPeer::write(const std::string& bytes) {
    if (::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("the loopback write fell short");
    }
}

std::string LoopbackTcpPeer::read(std::size_t count) {
    std::string out(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        const ssize_t got = ::recv(peer_, out.data() + have, count - have, 0);
        // 0 means the other side closed and a negative value an error; both end the loop, so
        // asking for 10 bytes when only 4 came returns 4.
        if (got <= 0) break;
        have += std::size_t(got);
    }
    out.resize(have);
    return out;
}

void LoopbackTcpPeer::closeConnection() {
    if (peer_ >= 0) ::close(peer_);
    // The reset lets the destructor call this again after an explicit close.
    peer_ = -1;
}

}  // namespace quelvo::peers
