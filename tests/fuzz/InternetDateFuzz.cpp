// Internet dates as files and services write them: a time or nothing, and a time writes out
// in our own form, which reads back to the same second.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/InternetDate.hpp"
#include "fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const std::string_view text = fuzz::textOf(data, size);
    for (const FractionalSeconds fraction :
         {FractionalSeconds::refused, FractionalSeconds::allowed}) {
        const std::optional<SystemTime> time = parseInternetDate(text, fraction);
        if (!time) continue;
        const std::string written = formatInternetDate(*time);
        const std::optional<SystemTime> again = parseInternetDate(written);
        QUELVO_FUZZ_HOLDS(again && *again == std::chrono::floor<std::chrono::seconds>(*time));
        const std::optional<SystemTime> precise =
            parseInternetDate(formatInternetDateMilliseconds(*time), FractionalSeconds::allowed);
        QUELVO_FUZZ_HOLDS(precise &&
                          *precise == std::chrono::floor<std::chrono::milliseconds>(*time));
    }
    // Milliseconds as a JSON number: any double gives a time or nothing.
    if (size >= sizeof(double)) {
        double milliseconds = 0;
        std::memcpy(&milliseconds, data, sizeof milliseconds);
        if (const std::optional<SystemTime> time = fromMillisecondsSince1970(milliseconds)) {
            QUELVO_FUZZ_HOLDS(std::isfinite(millisecondsSince1970(*time)));
        }
    }
    return 0;
}
