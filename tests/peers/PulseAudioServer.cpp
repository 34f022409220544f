/*
 * Runs a pulseaudio daemon whose script, socket and pipes live in one temporary folder, and
 * controls it by running pactl against that socket. The constructor writes the script, then
 * startDaemon launches the process and waits until it answers, so a constructed object is ready
 * for modules. Audio goes another way: feed writes raw floats straight into the named pipe of a
 * source that loadPipeSource created. After a crash the same folder and script serve again, which
 * keeps the address unchanged.
 */
#include "peers/PulseAudioServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace quelvo::peers {

PulseAudioServer::PulseAudioServer() {
    char pattern[] = "/tmp/quelvo-pulse.XXXXXX";
    // mkdtemp replaces the X characters in place, so the array must be writable and is read only
    // afterwards.
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    socketPath_ = root_ + "/native";
    const std::string script = root_ + "/server.pa";
    std::ofstream(script) << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                          << socketPath_ << "\n";
    startDaemon();
}

void PulseAudioServer::startDaemon() {
    const std::string script = root_ + "/server.pa";
    // Off the session bus: servers of tests running side by side would each claim its name.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                 "--disable-shm=yes", "--log-level=error", "-F", script},
        std::vector<std::string>{
            "XDG_RUNTIME_DIR=" + root_, "HOME=" + root_, "XDG_CONFIG_HOME=" + root_ + "/config",
            "PULSE_RUNTIME_PATH=" + root_ + "/pulse",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + root_ + "/no-bus", "DISPLAY"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            // pactl throws when its command fails, which here only means that the daemon does not
            // answer yet. The loop tries again after 50 ms, for about 10 seconds in all.
            pactl({"info"});
            return;
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    throw std::runtime_error("pulseaudio did not answer: " + daemon_->standardError());
}

void PulseAudioServer::crashAndRestart() {
    kill(daemon_->pid(), SIGKILL);
    // The killed process has to be gone before a new daemon takes over the same socket path.
    daemon_->waitFor(std::chrono::seconds(10));
    daemon_.reset();
    // The dead server's pipes would refuse the sources the test loads again.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        if (entry.path().extension() == ".fifo") std::filesystem::remove(entry.path());
    }
    startDaemon();
}

PulseAudioServer::~PulseAudioServer() {
    // The daemon is released first, because its socket and pipes lie in the folder removed next.
    daemon_.reset();
    // With an error code remove_all reports a failed removal instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string PulseAudioServer::pactl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"pactl", "--server=" + address()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ChildOutcome outcome =
        ChildProcess::run(command, std::chrono::seconds(10), {"HOME=" + root_});
    if (!outcome.exit.succeeded()) {
        throw std::runtime_error("command failed: " + command[0] + " " + command[2] + ": " +
                                 outcome.standardError);
    }
    return outcome.standardOutput;
}

std::string PulseAudioServer::fifoPath(const std::string& name) const {
    return root_ + "/" + name + ".fifo";
}

int PulseAudioServer::loadPipeSource(const std::string& name, int rate, int channels) {
    const std::string output = pactl(
        {"load-module", "module-pipe-source", "source_name=" + name, "file=" + fifoPath(name),
         "format=float32le", "rate=" + std::to_string(rate), "channels=" + std::to_string(channels),
         "source_properties=device.description=" + name});
    // For load-module pactl prints the new module's index; stoi reads the number and ignores the
    // line break after it.
    return std::stoi(output);
}

int PulseAudioServer::loadNullSink(const std::string& name) {
    return std::stoi(pactl({"load-module", "module-null-sink", "sink_name=" + name}));
}

void PulseAudioServer::unloadModule(int module) {
    pactl({"unload-module", std::to_string(module)});
}

void PulseAudioServer::feed(const std::string& name, const std::vector<float>& samples) {
    // Opening a pipe for writing without blocking fails when nobody has it open for reading, so a
    // source that is not loaded throws here instead of hanging the test.
    const int fd = ::open(fifoPath(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("pipe source not open");
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    // Counted in bytes because a write may stop at any byte count: 480 samples are 1920 bytes.
    std::size_t left = samples.size() * sizeof(float);
    while (left > 0) {
        const ssize_t written = write(fd, bytes, left);
        if (written < 0) {
            // A source nobody records from stops reading its pipe: what it cannot take within
            // a second is dropped, as a microphone's sound is, rather than stalling the feeder.
            // A daemon on a busy machine may take a good part of that second to read.
            if (errno == EAGAIN) {
                pollfd writable{fd, POLLOUT, 0};
                // Room in the pipe leads back to write, so the second starts anew each time the
                // pipe is full.
                if (::poll(&writable, 1, 1000) > 0) continue;
                break;
            }
            close(fd);
            throw std::runtime_error("pipe source write failed");
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    close(fd);
}

}  // namespace quelvo::peers
