#include "model/LogoFetcher.hpp"

#include <utility>

#include "base/Url.hpp"
#include "media/LogoImage.hpp"

namespace quelvo {
namespace {

HttpsRequest logoRequest(std::string address) {
    HttpsRequest request;
    request.url = std::move(address);
    request.totalDeadline = LogoFetcher::totalDeadline;
    request.idleDeadline = LogoFetcher::idleDeadline;
    request.maximumBytes = LogoImage::maxBytes;
    request.followRedirects = false;
    // A logo host is anyone's server: bytes it sends past its announced length would otherwise
    // be read as the reply to the next request on the kept connection.
    request.freshConnection = true;
    return request;
}

// An address as written, with the scheme exactly "https"; no trimming and no case folding.
bool isFetchable(const std::string& address) {
    const std::optional<Url> url = Url::parse(address);
    return url && url->scheme() == "https";
}

// The body when it is a PNG or JPEG the renderer takes and that decodes whole; the decoder
// reads the header's size first, so no pixels past the cap are ever allocated.
std::optional<LogoFile> acceptedLogo(const std::string& body) {
    const ByteView bytes = asBytes(body);
    try {
        LogoImage::decode(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return LogoFile(Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

LogoFetcher::LogoFetcher(HttpsTransport& transport, WorkerPool& workers, Executor& main)
    : transport_(transport), workers_(workers), main_(main) {}

Task<std::optional<LogoFile>> LogoFetcher::fetchFirst(std::vector<std::string> candidates) const {
    for (std::string& candidate : candidates) {
        std::optional<LogoFile> logo = co_await fetchLogo(std::move(candidate));
        if (logo) co_return logo;
    }
    co_return std::nullopt;
}

Task<std::optional<LogoFile>> LogoFetcher::fetchLogo(std::string address) const {
    if (!isFetchable(address)) co_return std::nullopt;
    const HttpsRequest request = logoRequest(std::move(address));
    auto start = [&](Completion<HttpsResult> done) {
        transport_.send(request, main_, [done = std::move(done)](HttpsResult result) {
            done(Outcome<HttpsResult>(std::move(result)));
        });
    };
    HttpsResult result = co_await completionOf<HttpsResult>(start);
    if (!result.ok() || result.reply().status != 200) co_return std::nullopt;
    auto check = [body = std::move(result).reply().body] { return acceptedLogo(body); };
    co_return co_await onPool(workers_, check);
}

}  // namespace quelvo
