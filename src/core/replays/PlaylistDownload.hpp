#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"

namespace quelvo {

struct PlaylistDeadlines {
    // Longest time without a byte; and for the whole fetch, redirects included.
    Nanoseconds idle = std::chrono::seconds(30);
    Nanoseconds total = std::chrono::seconds(120);
};

// Fetches one file of a highlight playlist over HTTPS into a new local file, refusing what it
// cannot bound: an address or a redirect that is not HTTPS, more than `maximumRedirects` hops, a
// body or an announced length above the limit (the limit itself passes), a status outside 200 to
// 299, and transfers that stall or run too long. Each hop is a fresh connection with no cookie,
// credential or cache. The body goes to a file of the system's temporary folder and is moved
// into place only when it is complete; the destination's folder must exist and the destination
// must not, or the move fails with the file system's error.
struct PlaylistDownload {
    static constexpr int maximumRedirects = 10;

    using Deadlines = PlaylistDeadlines;

    static constexpr const char* notHttps = "Playlist links must use HTTPS.";
    static constexpr const char* redirectNotHttps = "Playlist redirect must use HTTPS.";
    static constexpr const char* tooLarge = "Playlist download is too large.";
    static constexpr const char* failed = "Playlist download failed or exceeded its size limit.";

    // Throws QuelvoError with one of the texts above, TaskCancelled when the task is stopped
    // (even just after the file arrived), FileError when the file cannot be moved into place,
    // and the transport's other failures (HttpsFailure) unchanged. Transfers complete on
    // `executor`.
    static Task<void> fetch(HttpsTransport& transport, Executor& executor, std::string source,
                            std::filesystem::path destination, std::int64_t maximumBytes,
                            Deadlines deadlines = {});
};

}  // namespace quelvo
