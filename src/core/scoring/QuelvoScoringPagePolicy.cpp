/*
 * Decides whether a message from a web page may reach the scoring bridge. The origin of the
 * message, its frame's address and the web view's address must each pass, and both addresses go
 * through the same page test.
 */
#include "scoring/QuelvoScoringPagePolicy.hpp"

#include <string>

#include "base/Text.hpp"

namespace quelvo {

bool QuelvoScoringPagePolicy::isGamePage(const std::optional<Url>& url, const Uuid& gameID,
                                         std::string_view trustedHost) {
    if (!url || url->scheme() != "https" || !url->host() ||
        text::asciiLowercased(*url->host()) != trustedHost) {
        return false;
    }
    // A port that is absent or 443 passes, while 8443 is refused. An empty query or fragment that
    // the URL reports as present is refused too.
    if ((url->port() && *url->port() != 443) || url->user() || url->password() || url->query() ||
        url->fragment()) {
        return false;
    }
    return text::asciiLowercased(url->path()) == "/game/" + gameID.lowerText() + "/scorekeeper";
}

bool QuelvoScoringPagePolicy::allows(const std::optional<Url>& frameURL,
                                     const std::optional<Url>& pageURL, bool isMainFrame,
                                     std::string_view originScheme, std::string_view originHost,
                                     std::uint16_t originPort, const Uuid& gameID,
                                     std::string_view trustedHost) {
    // The origin's scheme and host are compared as given, without lowering case. Testing both
    // addresses keeps one that is still on the game page from vouching for another that is not.
    return isMainFrame && originScheme == "https" && originHost == trustedHost &&
           (originPort == 443 || originPort == 0) && isGamePage(frameURL, gameID, trustedHost) &&
           isGamePage(pageURL, gameID, trustedHost);
}

}  // namespace quelvo
