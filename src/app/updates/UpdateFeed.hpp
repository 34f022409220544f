#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// The one update a feed offers.
struct UpdateItem {
    // The build number, a decimal integer in text.
    std::string build;
    // The version people read, such as "1.4.0".
    std::string version;
    // None: the default channel, offered to every build.
    std::optional<std::string> channel;
    std::string architecture;
    // The archive: its address, its exact size and its Ed25519 signature.
    std::string url;
    std::int64_t length = 0;
    Bytes signature;
};

// The update feed, an XML document of our own that names exactly one update:
//
//     <feed>
//       <item build="43" version="1.4.0" architecture="x86_64" channel="candidate">
//         <enclosure url="https://…/Zorvanta-Quelvo-1.4.0-43-x86_64.tar.gz" length="…"
//                    signature="Base64 of 64 bytes"/>
//       </item>
//     </feed>
//
// Its signature travels beside it, at the feed's address followed by ".sig", as Base64.
namespace UpdateFeed {

inline constexpr std::int64_t maximumBytes = 1 << 20;
inline constexpr std::int64_t maximumArchiveBytes = std::int64_t(1) << 30;

// Throws UpdateError (feedInvalid) for anything else, a document type declaration included:
// entities could make a small feed expand without bound.
UpdateItem parse(std::string_view text);

// The feed's signature from the text of its ".sig" file; throws UpdateError (feedNotSigned).
Bytes signature(std::string_view text);

}  // namespace UpdateFeed

}  // namespace quelvo
