#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "outputs/encoding/AacEncoder.hpp"
#include "outputs/encoding/H264Encoder.hpp"

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

namespace quelvo {

struct MovVideoTrack {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 0;
    std::vector<std::uint8_t> parameterSets;  // Annex B SPS and PPS
};

struct MovAudioTrack {
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::int32_t frameSize = 0;
    std::int32_t initialPadding = 0;
    std::vector<std::uint8_t> audioSpecificConfig;
};

// A QuickTime movie of one H.264 and one AAC track, written as fragments (one per key frame)
// after an empty movie header, so that a file cut off by a crash or power loss stays playable
// up to its last whole fragment. Time starts at zero in every file. Each fragment is written and
// flushed to disk as soon as it is complete.
//
// Every failure throws QuelvoError naming the file and the system's reason; the file is kept.
class FragmentedMovWriter {
  public:
    // Creates the file; an existing file or link of that name is never replaced or followed.
    explicit FragmentedMovWriter(std::filesystem::path path);
    ~FragmentedMovWriter();
    FragmentedMovWriter(const FragmentedMovWriter&) = delete;
    FragmentedMovWriter& operator=(const FragmentedMovWriter&) = delete;

    void start(const MovVideoTrack& video, const MovAudioTrack& audio);
    // Time stamps in frames (1 / fps seconds).
    void writeVideo(const EncodedVideoPacket& packet);
    // Time stamps in sample frames.
    void writeAudio(const EncodedAudioPacket& packet);
    // Writes the last fragment and the index, flushes to disk and closes the file.
    void finish();

    const std::filesystem::path& path() const { return path_; }

  private:
    static int writeBytes(void* opaque, std::uint8_t* bytes, int size);
    static std::int64_t seekTo(void* opaque, std::int64_t offset, int whence);

    void write(const std::vector<std::uint8_t>& data, std::int64_t pts, std::int64_t dts,
               std::int64_t duration, bool keyFrame, int stream, int timescale);
    [[noreturn]] void fail(int status);
    [[noreturn]] void failWithErrno(int errorNumber);
    void release();

    std::filesystem::path path_;
    int fd_ = -1;
    int lastErrno_ = 0;
    bool unsynced_ = false;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int32_t videoTimescale_ = 1;
    std::int32_t audioTimescale_ = 1;
};

}  // namespace quelvo
