/*
 * Runs the phone script as a child process and learns about it through the lines it prints. The
 * constructor returns only once the port line has arrived, so port is set for every constructed
 * peer.
 */
#include "peers/CameraPhonePeer.hpp"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quelvo::peers {

using namespace std::chrono_literals;

CameraPhonePeer::CameraPhonePeer(std::vector<std::string> options, std::string session) {
    std::vector<std::string> arguments = {
        "python3",   QUELVO_SOURCE_DIR "/tests/peers/camera_phone_peer.py",
        "--label",   keyLabel,
        "--session", std::move(session)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    process_ = std::make_unique<ChildProcess>(arguments);
    port = std::stoi(awaitLine("port"));
}

std::string CameraPhonePeer::awaitLine(const std::string& label) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Asked before the output is copied: once hasExited() reports the end, the reader has been
        // joined, so this last look sees all the phone wrote.
        const bool ended = process_->hasExited();
        std::istringstream lines(process_->standardOutput());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(label + " ", 0) == 0) return line.substr(label.size() + 1);
        }
        if (ended) break;
        std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error("the phone never printed it: " + process_->standardOutput() +
                             process_->standardError());
}

int CameraPhonePeer::exitCode() {
    const auto exit = process_->waitFor(30s);
    // A phone ended by a signal gives -1 as well, since its code keeps the default.
    return exit ? exit->code : -1;
}

}  // namespace quelvo::peers
