#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

class InfoDictionary;

// The public addresses of the outside services a broadcast publishes to and links to. They are
// settings of the build: `standard()` holds the services' own values, and a test gives names of
// its own that resolve to loopback.
struct StreamingEndpoints {
    // The video service's ingest hosts, lower case: primary and backup RTMP, primary and backup
    // RTMPS and two further RTMPS hosts.
    std::vector<std::string> youtubeIngestHosts;
    // Swapped on an ingest host when a destination is upgraded to RTMPS.
    std::string youtubeRtmpIngestSuffix;
    std::string youtubeRtmpsIngestSuffix;
    // Watch pages: the main domain, the same with "www.", and the short-link domain.
    std::string youtubeWatchHost;
    std::string youtubeWwwWatchHost;
    std::string youtubeShortLinkHost;

    // The network's manual ingest URL, compared character for character.
    std::string nfhsManualIngestUrl;
    // The three lower-case letters every stream key of the network begins with.
    std::string nfhsStreamKeyPrefix;
    // The public site domain and the same with "www.".
    std::vector<std::string> nfhsWatchHosts;
    std::string nfhsConsoleHost;
    // The video service's studio console, where an event is finished by hand.
    std::string youtubeStudioURL;

    static const StreamingEndpoints& standard();
    // `standard()` with each field that the build's "QuelvoStreamingEndpoints" dictionary names
    // (under the field's own name) in its place; host names are lower-cased.
    static StreamingEndpoints fromInfo(const InfoDictionary& info);

    // The primary RTMPS ingest of the video service, where a new broadcast publishes unless the
    // operator names another server.
    std::string youtubeDefaultServer() const;

    bool isYoutubeIngestHost(std::string_view lowerHost) const;
    bool isYoutubeWatchHost(std::string_view lowerHost) const;
    // The prefix followed by 1 to 125 of [A-Za-z0-9_-], nothing before or after.
    bool isNfhsStreamKey(std::string_view key) const;
};

}  // namespace quelvo
