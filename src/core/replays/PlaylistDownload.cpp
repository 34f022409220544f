/*
 * Follows an address through its redirects and leaves the final body at the destination. fetch
 * loops over hops: each builds a request with what is left of the total time, awaits transfer, and
 * either stops on a 2xx status or resolves the Location header for the next round. All hops share
 * one temporary file, so a refused reply's body is removed before the next request. A stop, a
 * transport error and a failed move each leave by exception, in the wording callers expect.
 */
#include "replays/PlaylistDownload.hpp"

#include <optional>
#include <stop_token>
#include <system_error>

#include "base/PregameURL.hpp"
#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

extern "C" {
#include <uriparser/Uri.h>
}

namespace quelvo {

namespace fs = std::filesystem;

namespace {

// Statuses such as 300 and 304 do not count, so fetch fails on them even when they carry a
// Location.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `reference` resolved against `base`, as an absolute address; none when it does not resolve.
std::optional<std::string> resolved(const std::string& base, const std::string& reference) {
    // The parsed structures point into the two strings instead of copying them, so both strings
    // must outlive the last use here. Each structure is freed only where its own call succeeded.
    UriUriA baseUri;
    UriUriA referenceUri;
    UriUriA absolute;
    const char* error = nullptr;
    if (uriParseSingleUriA(&baseUri, base.c_str(), &error) != URI_SUCCESS) return std::nullopt;
    std::optional<std::string> result;
    if (uriParseSingleUriA(&referenceUri, reference.c_str(), &error) == URI_SUCCESS) {
        if (uriAddBaseUriA(&absolute, &referenceUri, &baseUri) == URI_SUCCESS) {
            int length = 0;
            if (uriToStringCharsRequiredA(&absolute, &length) == URI_SUCCESS) {
                // The required length leaves out the terminating zero while the writing call
                // counts it. A 40-character address needs a buffer of 41, cut back to 40
                // afterwards.
                std::string text(std::size_t(length) + 1, '\0');
                if (uriToStringA(text.data(), &absolute, length + 1, nullptr) == URI_SUCCESS) {
                    text.resize(std::size_t(length));
                    result = std::move(text);
                }
            }
            uriFreeUriMembersA(&absolute);
        }
        uriFreeUriMembersA(&referenceUri);
    }
    uriFreeUriMembersA(&baseUri);
    return result;
}

// The transport's failure in the download's words; the rest pass unchanged.
[[noreturn]] void rethrow(HttpsError error) {
    switch (error) {
        case HttpsError::tooLarge:
            throw QuelvoError(PlaylistDownload::tooLarge);
        case HttpsError::cancelled:
            throw TaskCancelled();
        case HttpsError::notHTTPS:
        case HttpsError::invalidURL:
            throw QuelvoError(PlaylistDownload::notHttps);
        default:
            throw HttpsFailure(error);
    }
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from replacing the exception that is already
    // on its way.
    fs::remove(file, ignored);
}

// A named type, since the stop_callback below has to be declared before the handle it cancels
// exists.
struct CancelTransfer {
    HttpsTransferHandle handle;
    void operator()() const { handle.cancel(); }
};

// One hop: its reply, with its body in the request's file. A stop that comes just after the
// reply arrived still cancels, and takes the file away.
Task<HttpsReply> transfer(HttpsTransport& transport, Executor& executor, HttpsRequest request) {
    // Copied first, because the request is moved into send while the cancel path still needs the
    // file's name.
    const fs::path file = request.bodyFile;
    std::optional<std::stop_callback<CancelTransfer>> onStop;
    auto begin = [&](Completion<HttpsResult> done, std::stop_token stop) {
        const HttpsTransferHandle handle = transport.send(
            std::move(request), executor,
            [done](HttpsResult result) { done(Outcome<HttpsResult>(std::move(result))); });
        // If the stop was requested already, constructing the callback runs it at once and cancels
        // the transfer just begun. The callback lives in the coroutine's frame, so it stays
        // registered until the hop ends.
        onStop.emplace(stop, CancelTransfer{handle});
    };
    std::optional<HttpsResult> result;
    try {
        result.emplace(co_await completionOf<HttpsResult>(std::move(begin)));
    } catch (const TaskCancelled&) {
        removeQuietly(file);
        throw;
    }
    if (!result->ok()) rethrow(result->error());
    co_return std::move(*result).reply();
}

// Never over a file that is there already.
void moveIntoPlace(const fs::path& from, const fs::path& to) {
    try {
        AtomicFile::moveNew(from, to);
    } catch (const FileError& error) {
        removeQuietly(from);
        // Names the destination and keeps the original error number, so the caller sees why that
        // place refused the file.
        throw FileError("move the download into place", to, error.errorNumber());
    }
}

}  // namespace

Task<void> PlaylistDownload::fetch(HttpsTransport& transport, Executor& executor,
                                   std::string source, fs::path destination,
                                   std::int64_t maximumBytes, Deadlines deadlines) {
    if (!PregameURL::validated(source)) throw QuelvoError(notHttps);
    // The body lands among the system's temporary files, so a destination that cannot take it
    // fails at the move with the file system's own error.
    const fs::path partial =
        fs::temp_directory_path() / ("zorvanta-quelvo-" + Uuid::random().lowerText() + ".download");
    const Nanoseconds started = executor.clock().now();
    std::string address = source;
    for (int hop = 0;; ++hop) {
        HttpsRequest request;
        request.url = address;
        request.maximumBytes = maximumBytes;
        request.idleDeadline = deadlines.idle;
        // One budget covers the whole chain: with 120 seconds in total and 45 spent on earlier
        // hops, the next request gets 75.
        request.totalDeadline = deadlines.total - (executor.clock().now() - started);
        request.freshConnection = true;
        request.bodyFile = partial;
        if (request.totalDeadline <= Nanoseconds{0}) throw HttpsFailure(HttpsError::timedOut);
        const HttpsReply reply = co_await transfer(transport, executor, std::move(request));
        const std::optional<std::string> location = reply.headers.find("Location");
        if (reply.status >= 200 && reply.status <= 299) break;
        removeQuietly(partial);
        if (!isRedirect(reply.status) || !location) throw QuelvoError(failed);
        // A redirect to nowhere is no https address either.
        const std::optional<std::string> next =
            location->empty() ? std::nullopt : resolved(address, *location);
        if (!next || !PregameURL::validated(*next)) throw QuelvoError(redirectNotHttps);
        // Hop 0 is the source itself. With a limit of 10, a redirect answering hop 9 is followed,
        // and one answering hop 10 fails, so at most eleven requests are sent.
        if (hop + 1 > maximumRedirects) throw QuelvoError(failed);
        address = *next;
    }
    moveIntoPlace(partial, destination);
    co_return;
}

}  // namespace quelvo
