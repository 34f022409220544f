// A scoreboard controller's serial bytes, in the pieces the port delivers: the decoder counts
// each frame valid or rejected, and the clock it shows is always a clock.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.hpp"
#include "games/ControllerClockDecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    ControllerClockDecoder decoder;
    double now = 100;
    for (std::size_t at = 1; at < size; at += piece, now += 0.25) {
        const std::size_t count = std::min(piece, size - at);
        decoder.receive(ByteView(data + at, count), now);
        const std::optional<std::string>& clock = decoder.clock();
        QUELVO_FUZZ_HOLDS(clock.has_value() == decoder.clockReceivedAt().has_value());
        if (clock) QUELVO_FUZZ_HOLDS(ControllerClockDecoder::isClock(*clock));
        if (const std::optional<std::string> shown = decoder.displayedClock(now)) {
            QUELVO_FUZZ_HOLDS(clock && *shown == *clock);
            QUELVO_FUZZ_HOLDS(!shown->empty() && shown->size() <= 5);
        }
        QUELVO_FUZZ_HOLDS(decoder.validPackets() >= 0 && decoder.rejectedPackets() >= 0);
    }
    return 0;
}
