/*
 * Checks a control URL and an RTMPS origin when a configuration is built, so a bad value throws
 * and no object exists. The control URL goes through the device vault's origin rule first, and a
 * failure there ends construction before the ingest origin is looked at. The ingest origin then
 * passes textual checks of scheme, host and port, and last a real URL parse whose parts must
 * rebuild the same text.
 */
#include "relay/RelayContributionConfiguration.hpp"

#include <algorithm>
#include <string>

#include "relay/RelayContributionError.hpp"
#include "relay/RelayDeviceVault.hpp"

namespace quelvo {

namespace {

constexpr std::string_view ingestScheme = "rtmps://";
constexpr std::size_t longestOrigin = 300;
constexpr std::size_t longestLabel = 63;

bool isLowerAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Lower-case runs of letters and digits joined by single "." or "-".
bool isIngestHost(std::string_view host) {
    if (host.empty() || !isLowerAlphanumeric(host.front()) || !isLowerAlphanumeric(host.back())) {
        return false;
    }
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (isLowerAlphanumeric(c)) continue;
        // Reading `i + 1` stays in range because the last character was checked above to be a
        // letter or digit, so a separator is never last. "a..b" fails at its first dot.
        if ((c != '.' && c != '-') || !isLowerAlphanumeric(host[i + 1])) return false;
    }
    return true;
}

bool labelsFit(std::string_view host) {
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? host.size() : dot;
        if (end - start > longestLabel) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool isIngestOrigin(std::string_view origin) {
    if (origin.size() > longestOrigin || !origin.starts_with(ingestScheme)) return false;
    const std::string_view rest = origin.substr(ingestScheme.size());
    // The last colon splits off the port; an earlier one stays in the host, where isIngestHost
    // refuses it.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    // Port "0" passes here and is refused after the parse.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) {
        return false;
    }
    if (!isIngestHost(host) || host.find('.') == std::string_view::npos || !labelsFit(host)) {
        return false;
    }
    const std::optional<Url> url = Url::parse(origin);
    // Written back with its port as a number, so "0443" does not round-trip.
    return url && url->host() == host && url->port() && *url->port() >= 1 && url->path().empty() &&
           std::string(ingestScheme) + *url->host() + ":" + std::to_string(*url->port()) == origin;
}

}  // namespace

RelayContributionConfiguration::RelayContributionConfiguration(const Url& control,
                                                               std::string origin)
    : control_(RelayDeviceVault::originURL(control)), origin_(std::move(origin)) {
    // Reads the member, since the parameter has been moved from.
    if (!isIngestOrigin(origin_)) {
        throw RelayContributionFailure(RelayContributionError::invalidResponse);
    }
}

}  // namespace quelvo
