#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/CodedError.hpp"
#include "outputs/encoding/MovTracks.hpp"

struct AVDictionary;

namespace quelvo {

enum class MovieMuxError { unsupported, cannotStart, writeFailed };
// "Unsupported replay format", "Cannot save replay", "Replay write failed".
std::string_view describe(MovieMuxError error);

// A QuickTime movie of one 1280x720 H.264 track and, when asked, one AAC track (or an M4A file of
// one AAC track), assembled in
// memory (the muxer seeks back into its header at the end) and handed out whole. Pictures are
// Annex B; decoding order is presentation order. Throws CodedError<MovieMuxError>.
class MovieMuxer {
  public:
    // `timescale` units per second count the picture track's time; `parameterSets` are Annex B.
    MovieMuxer(const std::vector<std::uint8_t>& parameterSets, std::int32_t timescale,
               const std::optional<MovAudioTrack>& sound = std::nullopt);
    // An M4A file of the one AAC track alone.
    explicit MovieMuxer(const MovAudioTrack& sound);
    ~MovieMuxer();
    MovieMuxer(const MovieMuxer&) = delete;
    MovieMuxer& operator=(const MovieMuxer&) = delete;

    void write(const std::vector<std::uint8_t>& picture, std::int64_t pts, std::int64_t duration,
               bool keyFrame);
    // One AAC frame; times in sample frames.
    void writeSound(const std::vector<std::uint8_t>& frame, std::int64_t pts,
                    std::int64_t duration);
    // The movie's bytes, with its index.
    std::vector<std::uint8_t> finish();

  private:
    struct Context;
    void begin(const char* format, const char* name);
    void addSound(const MovAudioTrack& sound);
    void writeHeader(AVDictionary* options);

    std::unique_ptr<Context> context_;
};

}  // namespace quelvo
