/*
 * Maps each provider to its text and back; the comparison is exact, so "YouTube" gives nothing.
 */
#include "games/BroadcastProvider.hpp"

namespace quelvo {

std::string_view rawValue(BroadcastProvider provider) {
    return provider == BroadcastProvider::youtube ? "youtube" : "nfhs";
}

std::optional<BroadcastProvider> broadcastProvider(std::string_view raw) {
    if (raw == "youtube") return BroadcastProvider::youtube;
    if (raw == "nfhs") return BroadcastProvider::nfhs;
    return std::nullopt;
}

}  // namespace quelvo
