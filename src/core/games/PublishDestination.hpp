#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "base/Secret.hpp"
#include "games/BroadcastProvider.hpp"
#include "games/StreamingEndpoints.hpp"

namespace quelvo {

// Where the program is published. Made only by `validated`, so every destination in the system
// is a YouTube RTMPS ingest or the approved NFHS ingest with a well-formed key.
class PublishDestination {
  public:
    // Throws QuelvoError. A YouTube ingest is rewritten to RTMPS on port 443; `allowLocalTest`
    // admits a "localhost" or "127.0.0.1" server unchanged for the provider youtube.
    static PublishDestination validated(
        std::string_view server, const Secret& streamKey, bool allowLocalTest,
        BroadcastProvider provider,
        const StreamingEndpoints& endpoints = StreamingEndpoints::standard());

    BroadcastProvider provider() const { return provider_; }
    // The ingest URL as the publisher connects to it.
    const std::string& server() const { return server_; }
    const Secret& streamKey() const { return streamKey_; }

    friend bool operator==(const PublishDestination&, const PublishDestination&) = default;

  private:
    PublishDestination(BroadcastProvider provider, std::string server, Secret streamKey)
        : provider_(provider), server_(std::move(server)), streamKey_(std::move(streamKey)) {}

    BroadcastProvider provider_;
    std::string server_;
    Secret streamKey_;
};

// The stream key prints as "[redacted]".
std::ostream& operator<<(std::ostream& out, const PublishDestination& destination);

}  // namespace quelvo
