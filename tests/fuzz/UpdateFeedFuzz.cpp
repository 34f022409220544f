// The update feed and its signature file as the update server sends them: the one update it
// names, or an UpdateError, within the feed's megabyte.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.hpp"
#include "updates/UpdateError.hpp"
#include "updates/UpdateFeed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const std::string_view text = fuzz::textOf(data, size);
    fuzz::readsOrRefuses([&] {
        const Bytes signature = UpdateFeed::signature(text);
        QUELVO_FUZZ_HOLDS(signature.size() == 64);
    });
    fuzz::readsOrRefuses([&] {
        const UpdateItem item = UpdateFeed::parse(text);
        QUELVO_FUZZ_HOLDS(!item.build.empty() && !item.version.empty() && !item.url.empty());
        QUELVO_FUZZ_HOLDS(item.length > 0 && item.length <= UpdateFeed::maximumArchiveBytes);
        QUELVO_FUZZ_HOLDS(item.signature.size() == 64);
    });
    return 0;
}
