#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

// The phone side of camera pairing: the independent peer in Python, answering one connection
// for the session `session` with the options given (see camera_phone_peer.py).
class CameraPhonePeer {
  public:
    static constexpr const char* keyLabel = "zorvanta-quelvo-camera-key2";

    explicit CameraPhonePeer(std::vector<std::string> options, std::string session = "cam-1");

    // The word after `label` and a blank in what the phone printed, once it is there.
    std::string awaitLine(const std::string& label);
    std::string output() { return process_->standardOutput(); }
    // How the phone ended; -1 if it did not within 30 s.
    int exitCode();

    int port = 0;

  private:
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace quelvo::peers
