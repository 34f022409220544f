/*
 * Turns the chosen duration and speed into tick counts, a timescale and a label.
 */
#include "replays/ReplayOptions.hpp"

namespace quelvo {

std::int64_t ReplayOptions::coveredTicks() const {
    switch (duration) {
        case Duration::five:
            return 150;
        case Duration::eight:
            return 240;
        case Duration::ten:
            return 300;
    }
    // A value cast from an unnamed number counts as eight seconds.
    return 240;
}

// 21 is 70 percent of 30: 240 ticks then play in about 11.4 seconds.
std::int32_t ReplayOptions::playbackTimescale() const {
    switch (speed) {
        case Speed::half:
            return 15;
        case Speed::slow:
            return 21;
        case Speed::full:
            return 30;
    }
    return 21;
}

std::string ReplayOptions::label() const {
    return std::to_string(static_cast<std::int32_t>(duration)) + "s · " +
           std::to_string(static_cast<std::int32_t>(speed)) + "%";
}

}  // namespace quelvo
