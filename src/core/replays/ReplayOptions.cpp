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
    return 240;
}

double ReplayOptions::playbackFramesPerSecond() const {
    return 30.0 * double(static_cast<std::int32_t>(speed)) / 100.0;
}

}  // namespace quelvo
