/*
 * Decides which addresses belong to one game's scorekeeper pages by checking parsed URLs piece by
 * piece, with no stored state. secure() settles scheme, host, port and user first; allows() then
 * matches the path. accessURL() tries allows() on a pasted link before it considers the sign-in
 * form, whose return target must pass secure() as well.
 */
#include "scoring/ScorekeeperNavigation.hpp"

#include <array>
#include <string>
#include <vector>

#include "base/Text.hpp"

namespace quelvo {

namespace {

constexpr std::array<std::string_view, 4> siteWidePaths{"/sign-in", "/auth/callback", "/privacy",
                                                        "/terms"};
constexpr std::string_view signInPath = "/auth/v1/verify";
constexpr std::string_view signInCallbackPath = "/auth/callback";

// Empty pieces are dropped, so "/game//x/" gives "game" and "x". The pieces are views into `path`
// and last only as long as its text.
std::vector<std::string_view> segmentsOf(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view piece = path.substr(0, slash);
        if (!piece.empty()) segments.push_back(piece);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

// Compares ids rather than spellings; text that does not parse gives an empty optional, which
// equals no id.
bool namesGame(std::string_view segment, const Uuid& gameID) {
    return Uuid::parse(segment) == gameID;
}

// The game's own pages, once segments 1 and 2 name the game.
bool allowsGamePath(const std::vector<std::string_view>& segments) {
    switch (segments.size()) {
        case 2:
            return true;
        case 3:
            return segments[2] == "scorekeeper";
        // The fourth segment may be any text here; "/game/ID/handoff" without it has only three
        // segments and is refused.
        case 4:
            return segments[2] == "scorekeeper" || segments[2] == "handoff";
        default:
            return false;
    }
}

// The one "redirect_to" target of a sign-in link, when there is exactly one that parses.
std::optional<Url> redirectTarget(const Url& link) {
    if (!link.query()) return std::nullopt;
    std::optional<std::string> target;
    int count = 0;
    for (const QueryItem& item : link.queryItems()) {
        if (item.name != "redirect_to") continue;
        ++count;
        target = item.value;
    }
    // Two "redirect_to" items give a count of 2 and no target, so there is never a choice between
    // them.
    if (count != 1 || !target) return std::nullopt;
    return Url::parse(*target);
}

}  // namespace

Url ScorekeeperNavigation::gameURL(const Uuid& gameID, std::string_view host) {
    const std::string text =
        "https://" + std::string(host) + "/game/" + gameID.lowerText() + "/scorekeeper";
    if (auto url = Url::parse(text)) return *url;
    // Callers pass only validated hosts; a host that breaks the URL leaves no page to open.
    return *Url::parse("https://invalid.invalid/game/" + gameID.lowerText() + "/scorekeeper");
}

bool ScorekeeperNavigation::secure(const Url& url, std::string_view host) {
    if (url.scheme() != "https") return false;
    // Only the URL's host is lowercased, so `host` must already be passed in lower case.
    if (!url.host() || text::asciiLowercased(*url.host()) != host) return false;
    if (url.port() && *url.port() != 443) return false;
    return !url.user() && !url.password();
}

bool ScorekeeperNavigation::allows(const Url& url, const Uuid& gameID) {
    if (!secure(url, liveHost)) return false;
    for (std::string_view path : siteWidePaths) {
        if (url.path() == path) return true;
    }
    // The site-wide paths above must match exactly, so "/privacy/" is refused, while from here on
    // extra slashes make no difference.
    const std::vector<std::string_view> segments = segmentsOf(url.path());
    if (segments.size() < 2) return false;
    if (segments[0] == "game" && namesGame(segments[1], gameID)) {
        return allowsGamePath(segments);
    }
    return segments.size() == 4 && segments[0] == "share" && segments[1] == "scorekeeper" &&
           namesGame(segments[2], gameID);
}

std::optional<Url> ScorekeeperNavigation::accessURL(std::string_view pasted, const Uuid& gameID) {
    const std::optional<Url> url = Url::parse(text::trimmed(pasted));
    if (!url) return std::nullopt;
    if (allows(*url, gameID)) return url;
    if (!secure(*url, signInHost) || url->path() != signInPath) return std::nullopt;
    const std::optional<Url> target = redirectTarget(*url);
    if (!target || !secure(*target, liveHost) || target->path() != signInCallbackPath) {
        return std::nullopt;
    }
    return url;
}

}  // namespace quelvo
