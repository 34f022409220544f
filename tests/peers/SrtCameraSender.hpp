#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

// A phone camera played by the ffmpeg command line: an SRT listener on loopback with a
// passphrase, sending MPEG-TS made from ffmpeg's `source` arguments (a generated test pattern
// by default) in real time.
class SrtCameraSender {
  public:
    static std::vector<std::string> testPattern(const std::string& size = "1280x720");

    // A UDP port on loopback that nothing holds at the moment.
    static int freePort();

    SrtCameraSender(int port, const std::string& passphrase,
                    std::vector<std::string> source = testPattern());

    // Ends it at once, without a goodbye to the receiver.
    void kill();
    bool running();

  private:
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace quelvo::peers
