/*
 * Reads the preview host for a scoring rehearsal from the build's configuration. The host is
 * handed out only when channel, switch and host pattern all agree, and every mismatch gives an
 * empty result instead of an error.
 */
#include "scoring/QuelvoScoringRehearsal.hpp"

#include <algorithm>

namespace quelvo {

namespace {

bool isPreviewHost(std::string_view host) {
    const std::string_view prefix = QuelvoScoringRehearsal::previewHostPrefix;
    const std::string_view domain = QuelvoScoringRehearsal::previewHostDomain;
    // Prefix and domain take 13 and 25 characters, so a host needs at least 39 to leave a name
    // between them.
    if (host.size() <= prefix.size() + domain.size() || !host.starts_with(prefix) ||
        !host.ends_with(domain)) {
        return false;
    }
    // Dots and hyphens fail here, so the name cannot add another host label.
    const std::string_view name =
        host.substr(prefix.size(), host.size() - prefix.size() - domain.size());
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

}  // namespace

std::optional<std::string> QuelvoScoringRehearsal::privatePreviewHost(const InfoDictionary& info) {
    const std::optional<std::string> host = info.string("QuelvoPrivateScoringPreviewHost");
    if (info.string("QuelvoReleaseChannel") != "private-next-pilot" ||
        info.boolean("QuelvoEmbeddedScoringEnabled") != true || !host || !isPreviewHost(*host)) {
        return std::nullopt;
    }
    return host;
}

}  // namespace quelvo
