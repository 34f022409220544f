/*
 * Saves already encoded pictures as a movie with a JSON description beside it. The movie is first
 * built whole in memory, then written in chunks to a hidden temporary file, renamed to its final
 * name, and described last. Each stage begins only after the one before has succeeded, and a
 * failure leaves by exception. Nothing is kept between calls, so the caller supplies the pictures,
 * their window and the options each time.
 */
#include "replays/ReplayMovie.hpp"

#include <algorithm>
#include <system_error>

#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/WriteBehindFile.hpp"
#include "replays/MovieMuxer.hpp"

namespace quelvo {

namespace {

constexpr std::size_t diskChunkSize = 1024 * 1024;
constexpr std::size_t chunksAhead = 4;

// A picture lasts until the next one's tick, and the last until the window ends, so missing ticks
// are filled by holding the picture before them. With start 100, 240 covered ticks and pictures at
// 100 and 103, the durations are 3 and 237. Ticks must ascend and lie inside the window, or a time
// or duration turns negative.
std::vector<std::uint8_t> muxed(const std::vector<ReplayFrame>& frames,
                                const std::vector<std::uint8_t>& parameterSets, std::int64_t start,
                                ReplayOptions options) {
    MovieMuxer muxer(parameterSets, options.playbackTimescale());
    const std::int64_t end = start + options.coveredTicks();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::int64_t tick = frames[i].tick;
        const std::int64_t next = i + 1 < frames.size() ? frames[i + 1].tick : end;
        muxer.write(*frames[i].sample, tick - start, next - tick, true);
    }
    return muxer.finish();
}

// Hands the movie to the disk a chunk at a time, each within the storage deadline.
void store(const std::vector<std::uint8_t>& movie, const std::filesystem::path& path,
           ReplayMovie::Deadlines deadlines) {
    WriteBehindFile file(path, chunksAhead);
    for (std::size_t at = 0; at < movie.size(); at += diskChunkSize) {
        const std::size_t size = std::min(diskChunkSize, movie.size() - at);
        std::vector<std::uint8_t> chunk(movie.begin() + std::ptrdiff_t(at),
                                        movie.begin() + std::ptrdiff_t(at + size));
        // The deadline starts anew for each chunk, so a long movie may take longer in all than
        // `storage`.
        if (!file.append(std::move(chunk), std::chrono::steady_clock::now() + deadlines.storage)) {
            throw QuelvoError("Replay storage is too slow");
        }
    }
    if (!file.close(std::chrono::steady_clock::now() + deadlines.completion)) {
        throw QuelvoError("Replay save timed out");
    }
}

// Removes the temporary file on every way out unless it was renamed.
class TemporaryMovie {
  public:
    explicit TemporaryMovie(std::filesystem::path path) : path_(std::move(path)) {}
    // No exception may leave here, since this can run while another one unwinds; hence the error
    // code that is dropped.
    ~TemporaryMovie() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove(path_, ignored);
    }
    TemporaryMovie(const TemporaryMovie&) = delete;
    TemporaryMovie& operator=(const TemporaryMovie&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void moveTo(const std::filesystem::path& target) {
        std::error_code error;
        std::filesystem::rename(path_, target, error);
        if (error) throw FileError("rename", path_, error.value());
        // Cleared only after the rename succeeded, so a failed one still has its temporary file
        // removed.
        path_.clear();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace

std::filesystem::path ReplayMovie::save(const std::vector<ReplayFrame>& frames,
                                        const std::vector<std::uint8_t>& parameterSets,
                                        std::int64_t start, const std::filesystem::path& folder,
                                        ReplayOptions options, Deadlines deadlines) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / ("Replay-" + Uuid::random().upperText() + ".mov");
    if (frames.empty()) throw QuelvoError("Replay is empty");
    const std::vector<std::uint8_t> bytes = muxed(frames, parameterSets, start, options);
    // In the target's own folder, so that the rename stays within one file system.
    TemporaryMovie temporary(folder / ("." + Uuid::random().upperText() + ".mov"));
    store(bytes, temporary.path(), deadlines);
    temporary.moveTo(movie);
    std::filesystem::path sidecar = movie;
    sidecar.replace_extension(".json");
    AtomicFile::write(sidecar, description(start, options));
    return movie;
}

std::string ReplayMovie::description(std::int64_t start, ReplayOptions options) {
    // Program ticks run at 30 per second: start 4500 gives 150.0 seconds. The default options give
    // a speed of 0.7.
    const nlohmann::json object{
        {"audio", "silent"},
        {"playbackDurationSeconds", options.playbackSeconds()},
        {"scoreboard", "as-captured"},
        {"sourceDurationSeconds", static_cast<std::int32_t>(options.duration)},
        {"sourceStartSeconds", double(start) / 30.0},
        {"speed", double(static_cast<std::int32_t>(options.speed)) / 100.0},
    };
    return writeJson(object, JsonStyle{.pretty = true});
}

}  // namespace quelvo
