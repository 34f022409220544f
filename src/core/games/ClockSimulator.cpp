/*
 * Computes the countdown on demand: remaining_ holds the seconds left at anchor_, and value()
 * subtracts the time since. setRunning() and reset() move that anchor, and packet() wraps the
 * shown text in a frame ControllerClockDecoder accepts.
 */
#include "games/ClockSimulator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "games/ControllerClockDecoder.hpp"

namespace quelvo {

namespace {
constexpr std::size_t clockWidth = 5;
}  // namespace

double ClockSimulator::value(double now) const {
    double v = remaining_;
    if (running_ && now - anchor_ >= 0) v -= now - anchor_;
    // With a start of 480, ten seconds past zero gives 480 - 10 = 470. The test for a positive
    // start avoids fmod by zero, which gives NaN.
    if (looping_ && startSeconds_ > 0 && v < 0) return startSeconds_ - std::fmod(-v, startSeconds_);
    return std::max(v, 0.0);
}

void ClockSimulator::setRunning(bool running, double now) {
    // Must come first, because value() still needs the old anchor and running state.
    remaining_ = value(now);
    anchor_ = now;
    running_ = running;
}

void ClockSimulator::reset(int seconds, double now) {
    startSeconds_ = std::clamp(seconds, 0, maxStartSeconds);
    remaining_ = startSeconds_;
    anchor_ = now;
}

std::string ClockSimulator::text(double now) const {
    const auto whole = static_cast<long long>(std::ceil(value(now)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

std::optional<Bytes> ClockSimulator::packet(double now) const {
    using Decoder = ControllerClockDecoder;
    if (interrupted_) return std::nullopt;
    // Pads "8:00" to " 8:00", since the decoder ignores clock texts shorter than five characters.
    const std::string shown = fmt::format("{:>{}}", text(now), clockWidth);

    Bytes frame{Decoder::syn};
    const auto append = [&frame](std::string_view text) {
        frame.insert(frame.end(), text.begin(), text.end());
    };
    append("00000000");
    frame.push_back(Decoder::soh);
    append(Decoder::clockItem);
    append("0000");  // offset 0
    frame.push_back(Decoder::stx);
    append(shown);
    frame.push_back(Decoder::eot);
    // The checksum covers everything after SYN up to and including EOT.
    const auto sum = static_cast<std::uint8_t>(std::accumulate(frame.begin() + 1, frame.end(), 0u));
    append(hex::encode(ByteView(&sum, 1), hex::LetterCase::upper));
    frame.push_back(Decoder::etb);
    return frame;
}

}  // namespace quelvo
