/*
 * Fetches clip pictures in a round trip between the main loop and one worker. request() notes the
 * cached modification time and posts a job; the worker compares times and decodes if needed; an
 * idle callback brings the result back to deliver(), which updates the cache and calls `shown`.
 * The cache and the counters are touched only in request() and deliver(), so they need no lock.
 */
#include "views/monitor/ClipThumbnails.hpp"

#include <optional>
#include <system_error>

#include "replays/ReplayThumbnail.hpp"
#include "views/components/ThumbnailTexture.hpp"

namespace quelvo {

namespace {

std::optional<std::filesystem::file_time_type> modifiedTime(const std::filesystem::path& file) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    return time;
}

}  // namespace

// Travels with one request: the worker fills in the last three fields, and deliver() reads them
// afterwards.
struct ClipThumbnails::Read {
    std::weak_ptr<ClipThumbnails*> owner;
    std::filesystem::path file;
    Shown shown;
    std::optional<std::filesystem::file_time_type> modified = std::nullopt;
    std::optional<ReplayThumbnail> picture = std::nullopt;
    bool cached = false;
};

ClipThumbnails::ClipThumbnails() : self_(std::make_shared<ClipThumbnails*>(this)) {}

ClipThumbnails::~ClipThumbnails() {
    // Expires the weak pointers in pending reads, so an answer still queued on the main loop finds
    // no owner and is dropped without calling `shown`.
    self_.reset();
}

// The file's time is looked at on the worker too: the clip folder may lie on a slow mount.
void ClipThumbnails::request(const std::filesystem::path& file, Shown shown) {
    // Copied before posting, because the worker must not look into cache_.
    std::optional<std::filesystem::file_time_type> known;
    if (auto entry = cache_.find(file); entry != cache_.end()) known = entry->second.modified;
    auto read = std::make_shared<Read>(
        Read{self_, file, std::move(shown), std::nullopt, std::nullopt, false});
    workers_.post([read, known] {
        read->modified = modifiedTime(read->file);
        read->cached = read->modified && read->modified == known;
        if (read->modified && !read->cached) {
            try {
                read->picture = ReplayThumbnail::ofStill(read->file);
            } catch (...) {
                // A failed decode leaves no picture but keeps the time, so deliver() stores an
                // empty texture and the unchanged file is not decoded again.
                read->picture.reset();
            }
        }
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) {
                std::unique_ptr<std::shared_ptr<Read>> done(
                    static_cast<std::shared_ptr<Read>*>(data));
                if (auto owner = (*done)->owner.lock()) (*owner)->deliver(**done);
                return G_SOURCE_REMOVE;
            },
            new std::shared_ptr<Read>(read), nullptr);
    });
}

void ClipThumbnails::deliver(Read& read) {
    ++answered_;
    if (!read.modified) {
        // A file whose time cannot be read loses its entry, so it is decoded afresh once it is
        // back.
        cache_.erase(read.file);
        return read.shown({});
    }
    if (!read.cached) {
        ++reads_;
        cache_[read.file] = {
            *read.modified, read.picture ? textureOf(*read.picture) : Glib::RefPtr<Gdk::Texture>()};
    }
    read.shown(cache_[read.file].texture);
}

}  // namespace quelvo
