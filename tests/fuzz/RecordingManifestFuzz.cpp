// A session folder's "manifest.json" as a crash or a full disk may leave it: a manifest or a
// JsonError, and a manifest writes out as a document that reads back equal.
#include <cstddef>
#include <cstdint>

#include "base/JsonReader.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "outputs/RecordingManifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    std::optional<RecordingManifest> manifest;
    fuzz::readsOrRefuses([&] { manifest = RecordingManifest::decode(fuzz::textOf(data, size)); });
    if (!manifest) return 0;
    const std::string written = manifest->encoded();
    std::optional<RecordingManifest> again;
    QUELVO_FUZZ_HOLDS(fuzz::readsOrRefuses([&] { again = RecordingManifest::decode(written); }));
    QUELVO_FUZZ_HOLDS(*again == *manifest);
    QUELVO_FUZZ_HOLDS(again->encoded() == written);
    if (manifest->game) {
        QUELVO_FUZZ_HOLDS(
            fuzz::readsOrRefuses([&] { parseJsonObject(manifest->game->encoded(), 1 << 20); }));
    }
    return 0;
}
