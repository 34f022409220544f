/*
 * Reads an NFHS assignment from JSON, checks it against the configured endpoints and prints it.
 * Decoding only proves that the fields are present and have the right types, so a caller must run
 * validate() before relying on them. Both page addresses go through one shared check, and
 * validate() adds the stricter demands.
 */
#include "games/NFHSProduction.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

// An https page on one of `hosts`, without port or user information; path and query are free.
std::optional<Url> checkedPage(const std::string& text, const std::vector<std::string>& hosts) {
    // Bounds the text before the parser sees it; 2048 characters still pass.
    if (text::characterCount(text) > 2048) return std::nullopt;
    std::optional<Url> url = Url::parse(text);
    if (!url || url->scheme() != "https" || !url->host()) return std::nullopt;
    // Only the address's host is lowered, so the configured hosts must already be in lower case to
    // match.
    const std::string host = text::asciiLowercased(*url->host());
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) return std::nullopt;
    if (url->port() || url->user() || url->password()) return std::nullopt;
    return url;
}

}  // namespace

void NFHSProduction::validate(const StreamingEndpoints& endpoints) const {
    const std::optional<Url> watch = checkedPage(watchUrl, endpoints.nfhsWatchHosts);
    // The chain stops at the first failure, so the key is revealed only once provider and server
    // match. The server must equal the configured text exactly. A fragment is refused on the watch
    // page alone; the console page may carry one.
    const bool valid = provider == "nfhs" && server == endpoints.nfhsManualIngestUrl &&
                       endpoints.isNfhsStreamKey(streamKey.reveal()) && watch &&
                       !watch->fragment() && consoleURL(endpoints);
    if (!valid)
        throw QuelvoError("The NFHS production assignment is invalid. Check it in Velkaro.");
}

std::optional<Url> NFHSProduction::consoleURL(const StreamingEndpoints& endpoints) const {
    return checkedPage(consoleUrl, {endpoints.nfhsConsoleHost});
}

std::ostream& operator<<(std::ostream& out, const NFHSProduction& production) {
    return out << "NFHSProduction(" << production.provider << ", " << production.server << ", "
               << production.streamKey << ", " << production.watchUrl << ", "
               << production.consoleUrl << ", " << production.revision.upperText() << ")";
}

NFHSProduction JsonDecode<NFHSProduction>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    // Braced initialisers run in order, so the first bad field in this list is the one reported.
    return NFHSProduction{
        .provider = object.required<std::string>("provider"),
        .server = object.required<std::string>("server"),
        .streamKey = object.required<Secret>("streamKey"),
        .watchUrl = object.required<std::string>("watchUrl"),
        .consoleUrl = object.required<std::string>("consoleUrl"),
        .revision = object.required<Uuid>("revision"),
    };
}

}  // namespace quelvo
