// The controller clock input on a real pseudo-terminal. Prints the latency from the console's
// bytes to the update that carries their clock (p50, p99; the reference is the 250 ms status
// tick, which bounds it), and the reader's CPU seconds per minute of input at the line's own
// rate (19200 baud: 1920 bytes a second) and at 100 times that, beside a plain poll-and-read loop
// that decodes the same stream (the least any reader can cost). The console writes from a child
// process, so the parent's getrusage holds only the reader.
//
//   ControllerClockInputBench [seconds per rate]   (10 by default)

#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "clock/ControllerClockInput.hpp"
#include "games/ControllerClockDecoder.hpp"
#include "peers/PseudoTerminalPair.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/SerialDeviceFolder.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double lineBytesPerSecond = 1920;

// A console on the pseudo-terminal, writing `chunk` every `period` for `seconds`, from a child.
pid_t startConsole(peers::PseudoTerminalPair& line, const std::string& chunk,
                   std::chrono::nanoseconds period, double seconds) {
    const pid_t child = fork();
    if (child != 0) return child;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long writes = static_cast<long>(seconds / std::chrono::duration<double>(period).count());
    for (long i = 0; i < writes; ++i) {
        line.send(chunk);
        next.tv_nsec += period.count();
        while (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    _exit(0);
}

struct Rate {
    const char* name;
    int multiple;
};

// The chunk and period that carry `multiple` times the line rate in 30-byte frames.
std::pair<std::string, std::chrono::nanoseconds> streamOf(int multiple) {
    std::string chunk;
    for (int i = 0; i < multiple; ++i) chunk += peers::consoleFrame(100 + i % 50);
    const double framesPerSecond = lineBytesPerSecond / 30.0;
    return {chunk, std::chrono::nanoseconds(static_cast<long>(1e9 / framesPerSecond))};
}

// The input reading a console on a pseudo-terminal, with the time each status first showed.
class ConsoleLine {
  public:
    ConsoleLine()
        : input_(
              false, [this](const ControllerClockUpdate& update) { take(update); },
              SerialDeviceListing{folder_.path().string(), {"ttyUSB"}}) {
        const auto device = folder_.path() / "ttyUSB0";
        std::filesystem::create_symlink(line_.devicePath(), device);
        input_.select(device.string(), Uuid::random());
        waitFor("Waiting for clock");
    }

    peers::PseudoTerminalPair& line() { return line_; }

    // When `status` first showed; exits when it does not show within 5 s.
    Clock::time_point waitFor(const std::string& status) {
        std::unique_lock hold(lock_);
        if (!changed_.wait_for(hold, 5s, [&] { return status_ == status; })) {
            std::fprintf(stderr, "no update %s (status %s)\n", status.c_str(), status_.c_str());
            std::exit(1);
        }
        return shownAt_;
    }

  private:
    void take(const ControllerClockUpdate& update) {
        const auto now = Clock::now();
        const std::lock_guard hold(lock_);
        if (update.status != status_) shownAt_ = now;
        status_ = update.status;
        changed_.notify_all();
    }

    peers::TemporaryFolder folder_;
    peers::PseudoTerminalPair line_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::string status_;
    Clock::time_point shownAt_;
    ControllerClockInput input_;
};

double inputCpuPerMinute(int multiple, double seconds) {
    ConsoleLine console;
    const auto [chunk, period] = streamOf(multiple);
    const auto before = peers::ResourceUsage::of(RUSAGE_SELF);
    const pid_t writer = startConsole(console.line(), chunk, period, seconds);
    waitpid(writer, nullptr, 0);
    const auto after = peers::ResourceUsage::of(RUSAGE_SELF);
    return (after.cpuSeconds - before.cpuSeconds) * 60 / seconds;
}

// The same stream read by a loop that does nothing but wait, read and decode.
double plainReaderCpuPerMinute(int multiple, double seconds) {
    peers::PseudoTerminalPair line;
    const int fd = open(line.devicePath().c_str(), O_RDONLY | O_NOCTTY);
    const auto [chunk, period] = streamOf(multiple);
    const auto before = peers::ResourceUsage::of(RUSAGE_SELF);
    const pid_t console = startConsole(line, chunk, period, seconds);
    ControllerClockDecoder decoder;
    std::array<std::uint8_t, 4096> buffer{};
    while (waitpid(console, nullptr, WNOHANG) != console) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        decoder.receive(ByteView(buffer.data(), static_cast<std::size_t>(n)), 0);
    }
    const auto after = peers::ResourceUsage::of(RUSAGE_SELF);
    close(fd);
    return (after.cpuSeconds - before.cpuSeconds) * 60 / seconds;
}

// Milliseconds from writing a frame with a new clock to the update that shows it.
std::vector<double> latencies(int samples) {
    ConsoleLine console;
    std::mt19937 random(7);
    std::vector<double> result;
    for (int i = 0; i < samples; ++i) {
        // A pause of its own before each frame, so frames meet every phase of the tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 250));
        const int seconds = 3000 + i;
        const std::string shown = "Connected · " + std::to_string(seconds / 60) + ":" +
                                  (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
        const auto sentAt = Clock::now();
        console.line().send(peers::consoleFrame(seconds));
        const auto shownAt = console.waitFor(shown);
        result.push_back(std::chrono::duration<double, std::milli>(shownAt - sentAt).count());
    }
    std::sort(result.begin(), result.end());
    return result;
}

double percentile(const std::vector<double>& sorted, double share) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * sorted.size()))];
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    using namespace quelvo;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto sorted = latencies(80);
    std::printf("bytes to update: p50 %.1f ms, p99 %.1f ms (status tick 250 ms)\n",
                percentile(sorted, 0.50), percentile(sorted, 0.99));
    for (const Rate rate : {Rate{"line rate", 1}, Rate{"100x line rate", 100}}) {
        const double input = inputCpuPerMinute(rate.multiple, seconds);
        const double plain = plainReaderCpuPerMinute(rate.multiple, seconds);
        std::printf("%s (%.0f B/s): input %.4f CPU s/min, plain reader %.4f CPU s/min\n", rate.name,
                    lineBytesPerSecond * rate.multiple, input, plain);
    }
    return 0;
}
