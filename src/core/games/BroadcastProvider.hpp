#pragma once

#include <optional>
#include <string_view>

namespace quelvo {

// Who operates a publishing destination's ingest.
enum class BroadcastProvider { youtube, nfhs };

// "youtube" or "nfhs".
std::string_view rawValue(BroadcastProvider provider);
// Exactly those two texts; nothing for any other.
std::optional<BroadcastProvider> broadcastProvider(std::string_view raw);

}  // namespace quelvo
