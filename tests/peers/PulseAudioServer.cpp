#include "peers/PulseAudioServer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quelvo::peers {
namespace {

std::vector<char*> argv(std::vector<std::string>& arguments) {
    std::vector<char*> result;
    for (auto& argument : arguments) result.push_back(argument.data());
    result.push_back(nullptr);
    return result;
}

// Runs a program with its output captured; throws when it fails.
std::string run(std::vector<std::string> arguments, const std::vector<std::string>& environment) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> env = environment;
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    auto args = argv(arguments);
    auto envp = argv(env);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    char chunk[512];
    ssize_t count;
    while (spawned == 0 && (count = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        output.append(chunk, static_cast<std::size_t>(count));
    }
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("command failed: " + arguments[0] + " " + arguments[1]);
    }
    return output;
}

}  // namespace

PulseAudioServer::PulseAudioServer() {
    char pattern[] = "/tmp/quelvo-pulse.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    socketPath_ = root_ + "/native";
    const std::string script = root_ + "/server.pa";
    std::ofstream(script) << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                          << socketPath_ << "\n";
    std::vector<std::string> arguments = {"pulseaudio",
                                          "-n",
                                          "--daemonize=no",
                                          "--exit-idle-time=-1",
                                          "--disable-shm=yes",
                                          "--log-level=error",
                                          "-F",
                                          script};
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + root_, "HOME=" + root_,
                                            "PULSE_RUNTIME_PATH=" + root_ + "/pulse"};
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    auto args = argv(arguments);
    auto envp = argv(environment);
    if (posix_spawnp(&daemon_, "pulseaudio", nullptr, nullptr, args.data(), envp.data()) != 0) {
        throw std::runtime_error("pulseaudio could not start");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            pactl({"info"});
            return;
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    throw std::runtime_error("pulseaudio did not answer");
}

PulseAudioServer::~PulseAudioServer() {
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string PulseAudioServer::pactl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"pactl", "--server=" + address()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command, {"HOME=" + root_});
}

std::string PulseAudioServer::fifoPath(const std::string& name) const {
    return root_ + "/" + name + ".fifo";
}

int PulseAudioServer::loadPipeSource(const std::string& name, int rate, int channels) {
    const std::string output = pactl(
        {"load-module", "module-pipe-source", "source_name=" + name, "file=" + fifoPath(name),
         "format=float32le", "rate=" + std::to_string(rate), "channels=" + std::to_string(channels),
         "source_properties=device.description=" + name});
    return std::stoi(output);
}

int PulseAudioServer::loadNullSink(const std::string& name) {
    return std::stoi(pactl({"load-module", "module-null-sink", "sink_name=" + name}));
}

void PulseAudioServer::unloadModule(int module) {
    pactl({"unload-module", std::to_string(module)});
}

void PulseAudioServer::feed(const std::string& name, const std::vector<float>& samples) {
    const int fd = ::open(fifoPath(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("pipe source not open");
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(float);
    while (left > 0) {
        const ssize_t written = write(fd, bytes, left);
        if (written < 0) {
            if (errno == EAGAIN) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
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
