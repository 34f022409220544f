#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quelvo::peers {

// The far end of one TCP connection on loopback, as plain blocking POSIX calls. Until accept()
// the kernel alone takes the connection, so a peer that never accepts never answers either.
class LoopbackTcpPeer {
  public:
    LoopbackTcpPeer();
    ~LoopbackTcpPeer();
    LoopbackTcpPeer(const LoopbackTcpPeer&) = delete;
    LoopbackTcpPeer& operator=(const LoopbackTcpPeer&) = delete;

    std::uint16_t port() const { return port_; }
    void accept();
    // Throws when the bytes do not all go out.
    void write(const std::string& bytes);
    // Up to `count` bytes: fewer only when the connection ended.
    std::string read(std::size_t count);
    void closeConnection();

  private:
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace quelvo::peers
