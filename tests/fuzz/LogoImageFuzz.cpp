// A team logo as a service or the operator hands it over: pixels of the size its header
// announced, or a CodedError<LogoImageError>, within 5 MiB and 4096 pixels a side.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.hpp"
#include "media/LogoImage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const ByteView file(data, size);
    std::optional<LogoImage::Header> header;
    if (!fuzz::readsOrRefuses([&] { header = LogoImage::inspect(file); })) {
        QUELVO_FUZZ_HOLDS(!fuzz::readsOrRefuses([&] { LogoImage::decode(file); }));
        return 0;
    }
    QUELVO_FUZZ_HOLDS(header->width >= 1 && header->width <= LogoImage::maxSide);
    QUELVO_FUZZ_HOLDS(header->height >= 1 && header->height <= LogoImage::maxSide);
    fuzz::readsOrRefuses([&] {
        const LogoImage logo = LogoImage::decode(file);
        QUELVO_FUZZ_HOLDS(logo.width() == header->width && logo.height() == header->height);
        QUELVO_FUZZ_HOLDS(logo.pixels().size() == std::size_t(logo.width()) * logo.height());
    });
    return 0;
}
