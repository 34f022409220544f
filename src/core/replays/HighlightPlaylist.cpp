/*
 * Builds a playlist one entry after another, from a downloaded manifest or from chosen local
 * files, inside a fresh private folder. Each entry's source is fetched or copied into that folder,
 * converted by ReplayImporter on the worker pool and then deleted, so a finished playlist keeps
 * the converted movies. Preparing carries the running size of the sources from entry to entry,
 * while prepare decides whether a failure skips one entry or ends everything. The folder is shared
 * between the task and its pool work, and reaches the playlist only on success.
 */
#include "replays/HighlightPlaylist.hpp"

#include <algorithm>
#include <numeric>
#include <stop_token>
#include <system_error>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "base/Url.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/LocalFile.hpp"
#include "replays/HighlightManifest.hpp"
#include "replays/ReplayImporter.hpp"

namespace quelvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* badLocalFiles = "Choose 1–20 local video clips, each up to 60 seconds.";
constexpr const char* clipTooLarge = "Clip is too large";
constexpr const char* sourcesTooLarge = "Playlist exceeds 500 MB";
constexpr const char* preparedTooLarge = "Prepared playlist exceeds 500 MB";
constexpr const char* playlistTooLarge =
    "Playlist is too large. Keep source clips under 500 MB total.";
constexpr const char* nothingPrepared =
    "No clips could be prepared. Use direct video files, at most 60 seconds and 150 MB each.";
constexpr const char* localTitle = "Local highlights";

// One entry to prepare: its title and where its source comes from.
struct Entry {
    std::string title;
    // Set for a clip to download, whose file then stays empty; without it, file names the local
    // source.
    std::optional<std::string> address;
    fs::path file;
};

// "mov", "mp4" or "m4v" as the address's own extension, "mp4" for anything else.
std::string sourceExtension(const std::string& path) {
    // Lower case first, so "Goal.MOV" gives "mov", while "goal.webm" falls through to "mp4".
    const std::string extension = text::asciiLowercased(fs::path(path).extension().string());
    if (extension == ".mov" || extension == ".mp4" || extension == ".m4v") {
        return extension.substr(1);
    }
    return "mp4";
}

std::string extensionOf(const Entry& entry) {
    if (!entry.address) return sourceExtension(entry.file.string());
    const std::optional<Url> url = Url::parse(*entry.address);
    // An address that does not parse has no path to look at and so ends up as "mp4".
    return sourceExtension(url ? url->path() : "");
}

// A size that cannot be told counts as nothing.
std::int64_t sizeOf(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : std::int64_t(size);
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// The stop token of the awaiting task, read without waiting.
auto stopTokenOfTask() {
    // The operation completes inside its own start, handing back the very token it was given.
    return completionOf<std::stop_token>(
        [](Completion<std::stop_token> done, std::stop_token stop) {
            done(Outcome<std::stop_token>(std::move(stop)));
        });
}

std::vector<Entry> localEntries(const std::vector<fs::path>& files) {
    // One unsuitable file refuses the whole choice; skipping is left for failures met later,
    // during preparation.
    if (files.empty() || files.size() > HighlightPlaylist::mostLocalFiles ||
        !std::all_of(files.begin(), files.end(), isLocalRegularFile)) {
        throw QuelvoError(badLocalFiles);
    }
    std::vector<Entry> entries;
    // The title is the file name without its extension: "Goal 3.mov" becomes "Goal 3".
    for (const fs::path& file : files)
        entries.push_back({file.stem().string(), std::nullopt, file});
    return entries;
}

// A local source is checked and copied off the task's executor.
void copyLocal(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(from, error);
    if (error) throw fs::filesystem_error("read the size of", from, error);
    // The limit of 157,286,400 bytes is 150 MB of 1,048,576 bytes each; a file of exactly that
    // size still passes, and an empty one is refused with the same text.
    if (size == 0 || size > std::uintmax_t(HighlightPlaylist::maximumClipBytes)) {
        throw QuelvoError(clipTooLarge);
    }
    // Without options copy_file throws when the target exists, so each source needs a name of its
    // own.
    fs::copy_file(from, to);
}

// The steps of one preparation and the size total they share. It keeps a reference to the parts,
// which live in the frame of the prepare coroutine, so it must not outlive that coroutine.
class Preparing {
  public:
    Preparing(const HighlightPlaylist::Preparation& parts, std::shared_ptr<HighlightFolder> folder)
        : parts_(parts), folder_(std::move(folder)) {}

    Task<std::vector<Entry>> manifestEntries(std::string address, HighlightPlaylist& playlist) {
        const fs::path file = folder_->path() / "playlist.json";
        co_await PlaylistDownload::fetch(parts_.transport, parts_.executor, address, file,
                                         HighlightManifest::maximumBytes, parts_.deadlines);
        const std::optional<std::string> document = AtomicFile::read(file);
        const HighlightManifest manifest = HighlightManifest::decode(document.value_or(""));
        // The playlist is touched only after the manifest has passed, and a refusal here ends the
        // whole preparation because prepare does not catch it.
        manifest.validate();
        playlist.title = manifest.title;
        std::vector<Entry> entries;
        for (const HighlightManifest::Clip& clip : manifest.clips) {
            entries.push_back({clip.title, clip.url.text(), {}});
        }
        co_return entries;
    }

    // Fetches or copies the entry's source, converts it and appends the clip; throws the entry's
    // failure.
    Task<void> prepareEntry(const Entry& entry, const fs::path& source,
                            HighlightPlaylist& playlist) {
        if (entry.address) {
            co_await PlaylistDownload::fetch(parts_.transport, parts_.executor, *entry.address,
                                             source, HighlightPlaylist::maximumClipBytes,
                                             parts_.deadlines);
        } else {
            // The work owns copies of both paths and a share of the folder, since it may still be
            // copying after the task that started it has gone.
            auto copy = [folder = folder_, from = entry.file, source]() mutable {
                const auto held = std::move(folder);
                copyLocal(from, source);
            };
            co_await onPool(parts_.pool, std::move(copy));
        }
        // What reached the folder counts, whatever becomes of it.
        sourceTotal_ += sizeOf(source);
        // With four sources of 130 MB the total reaches 520 MB at the fourth, which stops here
        // before the cost of converting it.
        if (sourceTotal_ > HighlightPlaylist::maximumTotalBytes) throw QuelvoError(sourcesTooLarge);

        // The work lets go of the folder before the task hears of its end.
        auto convert = [folder = folder_, source]() mutable {
            const auto held = std::move(folder);
            return ReplayImporter::convert(source, held->path(), true);
        };
        const ReplayImport::Prepared prepared = co_await onPool(parts_.pool, std::move(convert));
        // The sum starts from the new movie and adds those already accepted, with sizes read from
        // disk again.
        const std::int64_t preparedTotal =
            std::accumulate(playlist.clips.begin(), playlist.clips.end(), sizeOf(prepared.file),
                            [](std::int64_t sum, const HighlightPlaylist::Clip& clip) {
                                return sum + sizeOf(clip.url);
                            });
        if (preparedTotal > HighlightPlaylist::maximumTotalBytes) {
            // Only this clip is lost, and its movie must go because no playlist entry will refer
            // to it. With 480 MB accepted, a clip of 30 MB is dropped at 510 MB, and a later one
            // of 15 MB still fits at 495 MB.
            removeQuietly(prepared.file);
            throw QuelvoError(preparedTooLarge);
        }
        playlist.clips.push_back({entry.title, prepared.file, prepared.duration});
    }

    // Lets prepare tell a used-up source allowance from an ordinary failure. The total never
    // shrinks, so once this is true no later entry could succeed.
    bool sourcesOverLimit() const { return sourceTotal_ > HighlightPlaylist::maximumTotalBytes; }

  private:
    const HighlightPlaylist::Preparation& parts_;
    std::shared_ptr<HighlightFolder> folder_;
    std::int64_t sourceTotal_ = 0;
};

}  // namespace

Task<HighlightPlaylist> HighlightPlaylist::prepare(Preparation parts,
                                                   std::optional<std::string> manifestURL,
                                                   std::vector<fs::path> localFiles) {
    const std::stop_token stop = co_await stopTokenOfTask();
    // Work still running on the pool holds the folder too: it goes when the last of them ends,
    // so a stopped preparation never leaves a folder behind.
    auto folder = std::make_shared<HighlightFolder>(parts.root);
    Preparing preparing(parts, folder);
    HighlightPlaylist playlist;
    std::vector<Entry> entries;
    // A manifest address takes precedence; local files given along with it are not looked at.
    if (manifestURL) {
        entries = co_await preparing.manifestEntries(*manifestURL, playlist);
    } else {
        entries = localEntries(localFiles);
        playlist.title = localTitle;
    }
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (stop.stop_requested()) throw TaskCancelled();
        // The index keeps two sources apart even when their titles or addresses agree: the first
        // two may be "source-0.mp4" and "source-1.mov".
        const fs::path source = folder->path() / ("source-" + std::to_string(index) + "." +
                                                  extensionOf(entries[index]));
        // The failure is kept rather than handled in the catch block, so that the source is
        // removed on one path for success and failure alike.
        std::exception_ptr failure;
        try {
            co_await preparing.prepareEntry(entries[index], source, playlist);
        } catch (...) {
            failure = std::current_exception();
        }
        removeQuietly(source);
        if (!failure) continue;
        // This comes before the count, so that stopping is never reported as a skipped clip. The
        // token is asked as well because interrupted work may end with some other error.
        if (stop.stop_requested() || isCancellation(failure)) throw TaskCancelled();
        ++playlist.skipped;
        if (preparing.sourcesOverLimit()) throw QuelvoError(playlistTooLarge);
    }
    if (playlist.clips.empty()) throw QuelvoError(nothingPrepared);
    // Catches a stop that arrived while the last entry was succeeding, after the loop's own check.
    if (stop.stop_requested()) throw TaskCancelled();
    // From here the playlist keeps the folder alive. On every earlier throw the shares held by
    // this coroutine are dropped instead, and the folder is removed with the last one.
    playlist.folder = std::move(folder);
    co_return playlist;
}

}  // namespace quelvo
