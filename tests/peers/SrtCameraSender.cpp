/*
 * Runs ffmpeg as a child process that offers an encrypted SRT stream on a loopback port. As the
 * listener it waits for the receiver to connect, so a test picks a port, starts the sender and
 * then points its receiver there.
 */
#include "peers/SrtCameraSender.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quelvo::peers {

std::vector<std::string> SrtCameraSender::testPattern(const std::string& size) {
    // "-re" paces the generated source at its own rate. With 30 frames a second, "-g 15" gives a
    // key frame at least every half second, so a receiver joining late soon has a picture.
    return {"-re",         "-f",      "lavfi",   "-i",        "testsrc2=size=" + size + ":rate=30",
            "-c:v",        "libx264", "-preset", "ultrafast", "-tune",
            "zerolatency", "-g",      "15",      "-pix_fmt",  "yuv420p"};
}

int SrtCameraSender::freePort() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the kernel choose, and getsockname then reads the choice back.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(probe);
        throw std::runtime_error("no free UDP port");
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

SrtCameraSender::SrtCameraSender(int port, const std::string& passphrase,
                                 std::vector<std::string> source) {
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error",
                                          "-nostdin"};
    // ffmpeg applies options to the next file named, so the source with its encoder settings must
    // precede the output. The packet size of 1316 holds seven whole 188-byte TS packets.
    arguments.insert(arguments.end(), source.begin(), source.end());
    arguments.insert(arguments.end(),
                     {"-f", "mpegts",
                      "srt://127.0.0.1:" + std::to_string(port) +
                          "?mode=listener&pkt_size=1316&pbkeylen=16&passphrase=" + passphrase});
    process_ = std::make_unique<ChildProcess>(arguments);
}

void SrtCameraSender::kill() {
    ::kill(-process_->pid(), SIGKILL);
    // The negative pid above signals the whole process group; SIGKILL leaves ffmpeg no chance to
    // close the connection.
    process_->waitFor(std::chrono::seconds(30));
}

bool SrtCameraSender::running() {
    return !process_->hasExited();
}

}  // namespace quelvo::peers
