/*
 * Decides whether a server and stream key may be published to, and builds the destination or
 * throws. General checks on the address and key come first, then the NFHS, YouTube and local test
 * cases in turn. Only YouTube addresses are rewritten, always to RTMPS; the other accepted servers
 * keep their text.
 */
#include "games/PublishDestination.hpp"

#include <optional>
#include <ostream>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "base/Url.hpp"

namespace quelvo {

namespace {

const char* const invalidMessage = "The assigned streaming destination is invalid.";
const char* const unsupportedMessage =
    "Use an assigned YouTube or approved NFHS destination. This endpoint is not supported.";

// The same ingest over RTMPS: its RTMP domain suffix swapped, port 443, the rest kept.
std::string rtmpsIngest(const Url& url, std::string host, const StreamingEndpoints& endpoints) {
    // Expects a lower-case host. With suffixes ".old" and ".new", "a.old" becomes "a.new"; a host
    // ending otherwise stays as it is.
    if (host.ends_with(endpoints.youtubeRtmpIngestSuffix)) {
        host.resize(host.size() - endpoints.youtubeRtmpIngestSuffix.size());
        host += endpoints.youtubeRtmpsIngestSuffix;
    }
    // Any port in the given address is dropped in favour of 443.
    std::string out = "rtmps://" + host + ":443" + url.path();
    if (url.query()) out += "?" + *url.query();
    if (url.fragment()) out += "#" + *url.fragment();
    return out;
}

}  // namespace

PublishDestination PublishDestination::validated(std::string_view server, const Secret& streamKey,
                                                 bool allowLocalTest, BroadcastProvider provider,
                                                 const StreamingEndpoints& endpoints) {
    const std::optional<Url> url = Url::parse(server);
    if (!url || (url->scheme() != "rtmp" && url->scheme() != "rtmps") || !url->host() ||
        url->host()->empty() || url->user() || url->password()) {
        throw QuelvoError(invalidMessage);
    }
    if (streamKey.empty() || text::containsWhiteSpace(streamKey.reveal())) {
        throw QuelvoError(invalidMessage);
    }
    const std::string host = text::asciiLowercased(*url->host());

    // Settled before the host rules, so an NFHS assignment never falls through to the YouTube or
    // local cases. The server is compared as whole text, and even a difference in letter case is
    // refused.
    if (provider == BroadcastProvider::nfhs) {
        if (server != endpoints.nfhsManualIngestUrl ||
            !endpoints.isNfhsStreamKey(streamKey.reveal())) {
            throw QuelvoError(unsupportedMessage);
        }
        return PublishDestination(provider, std::string(server), streamKey);
    }
    if (endpoints.isYoutubeIngestHost(host)) {
        return PublishDestination(provider, rtmpsIngest(*url, host, endpoints), streamKey);
    }
    // Reached only when the caller opts in. Just these two spellings count as local, and plain
    // RTMP stays plain.
    if (allowLocalTest && (host == "localhost" || host == "127.0.0.1")) {
        return PublishDestination(provider, std::string(server), streamKey);
    }
    throw QuelvoError(unsupportedMessage);
}

std::ostream& operator<<(std::ostream& out, const PublishDestination& destination) {
    return out << "PublishDestination(" << rawValue(destination.provider()) << ", "
               << destination.server() << ", " << destination.streamKey() << ")";
}

}  // namespace quelvo
