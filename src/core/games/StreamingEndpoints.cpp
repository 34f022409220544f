/*
 * Supplies the addresses of the streaming services and answers whether a host or stream key
 * belongs to them. The built-in set is made once and shared; fromInfo copies it and replaces the
 * fields that the settings name. The checks compare text exactly, which is why configured hosts
 * are lower-cased on the way in and callers must pass hosts in lower case.
 */
#include "games/StreamingEndpoints.hpp"

#include <algorithm>
#include <optional>

#include "base/Text.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

const StreamingEndpoints& StreamingEndpoints::standard() {
    // The order of the ingest hosts matters: youtubeDefaultServer picks its host by position.
    static const StreamingEndpoints endpoints{
        .youtubeIngestHosts = {"a.rtmp.youtube.com", "b.rtmp.youtube.com", "a.rtmps.youtube.com",
                               "b.rtmps.youtube.com", "c.rtmps.youtube.com", "d.rtmps.youtube.com"},
        .youtubeRtmpIngestSuffix = ".rtmp.youtube.com",
        .youtubeRtmpsIngestSuffix = ".rtmps.youtube.com",
        .youtubeWatchHost = "youtube.com",
        .youtubeWwwWatchHost = "www.youtube.com",
        .youtubeShortLinkHost = "youtu.be",
        .nfhsManualIngestUrl = "rtmp://video.nfhsnetwork.com/manual",
        .nfhsStreamKeyPrefix = "nfh",
        .nfhsWatchHosts = {"nfhsnetwork.com", "www.nfhsnetwork.com"},
        .nfhsConsoleHost = "console.nfhsnetwork.com",
        .youtubeStudioURL = "https://studio.youtube.com",
    };
    return endpoints;
}

namespace {

// An absent key leaves the field as it was. The host flag is false for URLs and the stream key
// prefix, whose letter case is kept.
void override(const InfoDictionary& settings, const std::string& key, std::string& field,
              bool host) {
    if (std::optional<std::string> value = settings.string(key)) {
        field = host ? text::asciiLowercased(*value) : *value;
    }
}

void override(const InfoDictionary& settings, const std::string& key,
              std::vector<std::string>& hosts) {
    if (std::optional<StringArray> value = settings.stringArray(key)) {
        // A configured list replaces the built-in one as a whole, so it must name each host that
        // should still be accepted.
        hosts.clear();
        for (const std::string& host : *value) hosts.push_back(text::asciiLowercased(host));
    }
}

}  // namespace

StreamingEndpoints StreamingEndpoints::fromInfo(const InfoDictionary& info) {
    // This is a copy, so overrides do not reach the shared standard set.
    StreamingEndpoints endpoints = standard();
    const std::optional<InfoDictionary> settings = info.dictionary("QuelvoStreamingEndpoints");
    if (!settings) return endpoints;
    override(*settings, "youtubeIngestHosts", endpoints.youtubeIngestHosts);
    override(*settings, "youtubeRtmpIngestSuffix", endpoints.youtubeRtmpIngestSuffix, true);
    override(*settings, "youtubeRtmpsIngestSuffix", endpoints.youtubeRtmpsIngestSuffix, true);
    override(*settings, "youtubeWatchHost", endpoints.youtubeWatchHost, true);
    override(*settings, "youtubeWwwWatchHost", endpoints.youtubeWwwWatchHost, true);
    override(*settings, "youtubeShortLinkHost", endpoints.youtubeShortLinkHost, true);
    override(*settings, "nfhsManualIngestUrl", endpoints.nfhsManualIngestUrl, false);
    override(*settings, "nfhsStreamKeyPrefix", endpoints.nfhsStreamKeyPrefix, false);
    override(*settings, "nfhsWatchHosts", endpoints.nfhsWatchHosts);
    override(*settings, "nfhsConsoleHost", endpoints.nfhsConsoleHost, true);
    override(*settings, "youtubeStudioURL", endpoints.youtubeStudioURL, false);
    return endpoints;
}

std::string StreamingEndpoints::youtubeDefaultServer() const {
    constexpr std::size_t primaryRtmps = 2;
    return "rtmps://" + youtubeIngestHosts.at(primaryRtmps) + ":443/live2";
}

bool StreamingEndpoints::isYoutubeIngestHost(std::string_view lowerHost) const {
    return std::find(youtubeIngestHosts.begin(), youtubeIngestHosts.end(), lowerHost) !=
           youtubeIngestHosts.end();
}

bool StreamingEndpoints::isYoutubeWatchHost(std::string_view lowerHost) const {
    return lowerHost == youtubeWatchHost || lowerHost == youtubeWwwWatchHost ||
           lowerHost == youtubeShortLinkHost;
}

bool StreamingEndpoints::isNfhsStreamKey(std::string_view key) const {
    if (!key.starts_with(nfhsStreamKeyPrefix)) return false;
    const std::string_view rest = key.substr(nfhsStreamKeyPrefix.size());
    // The limit counts the characters after the prefix, so with the standard "nfh" the longest key
    // has 128 characters. The prefix alone is refused.
    if (rest.empty() || rest.size() > 125) return false;
    return std::all_of(rest.begin(), rest.end(), text::isAsciiTokenCharacter);
}

}  // namespace quelvo
