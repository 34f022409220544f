// AMF0 as an RTMP server's commands carry it: values or an Amf0Error, and the values write out
// as bytes that read back to the same values.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzSupport.hpp"
#include "outputs/rtmp/Amf0.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    std::vector<Amf0Value> values;
    if (!fuzz::readsOrRefuses([&] { values = decodeAmf0(std::span(data, size)); })) return 0;
    // Compared as bytes: a number that is not a number equals nothing, itself included.
    const std::vector<std::uint8_t> written = encodeAmf0(values);
    std::vector<Amf0Value> again;
    QUELVO_FUZZ_HOLDS(fuzz::readsOrRefuses([&] { again = decodeAmf0(written); }));
    QUELVO_FUZZ_HOLDS(encodeAmf0(again) == written);
    for (const Amf0Value& value : values) {
        value.property("code");
        value.property("level");
    }
    return 0;
}
