/*
 * Decodes the reply to a request for approval and derives the short code the operator compares.
 */
#include "youtube/YouTubeControlRequest.hpp"

#include "base/Text.hpp"

namespace quelvo {

std::string YouTubeControlRequest::displayCode() const {
    return text::uppercased(text::prefixCharacters(requestId, 8));
}

YouTubeControlRequest JsonDecode<YouTubeControlRequest>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    std::string requestId = object.required<std::string>("requestId");
    const JsonNode page = object.field("approvalURL");
    std::optional<Url> url = Url::parse(page.as<std::string>());
    // A parsed URL without scheme or host is refused too; fail must not return, as url is
    // dereferenced next.
    if (!url || !url->scheme() || !url->host()) page.fail("is not an absolute URL");
    return {std::move(requestId), std::move(*url)};
}

}  // namespace quelvo
