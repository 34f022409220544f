#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "outputs/encoding/AacEncoder.hpp"
#include "outputs/encoding/H264Encoder.hpp"
#include "outputs/encoding/MovTracks.hpp"
#include "platform/WriteBehindFile.hpp"

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

namespace quelvo {

// A QuickTime movie of one H.264 and one AAC track, written as fragments of `fragmentSeconds`
// of pictures (cut on time, not at key frames) after an empty movie header, so that a file
// cut off by a crash or power loss stays playable up to its last whole fragment. Time starts at
// zero in every file. The header goes out with the first picture and sound the encoders give;
// it and each fragment are written and synced by a writer thread of their own as soon as they
// are complete (a fragment with its last picture), and the caller waits only when the disk has
// fallen `unwrittenLimit` fragments behind. That thread makes the file with the header, so that
// it never exists without one.
//
// Every failure throws QuelvoError naming the file and the system's reason; the file is kept.
class FragmentedMovWriter {
  public:
    // Ten pictures: with the pictures an encoder holds back, what a kill loses stays within
    // about half a second.
    static constexpr double fragmentSeconds = 1.0 / 3.0;

    // An existing file or link of that name is never replaced or followed: the first write
    // after the header then fails. `onMade` runs on the writer thread once the file holds its
    // header.
    FragmentedMovWriter(std::filesystem::path path, std::size_t unwrittenLimit,
                        std::function<void()> onMade);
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

    void write(const std::vector<std::uint8_t>& data, std::int64_t pts, std::int64_t dts,
               std::int64_t duration, bool keyFrame, int stream, int timescale);
    void writeHeaderOnce();
    void cutFragment();
    void closeFragment();
    // Hands what the muxer wrote since the last call (a header or whole fragments) to the disk.
    void passOn();
    [[noreturn]] void fail(int status);
    [[noreturn]] void failWithErrno(int errorNumber);
    void release();

    std::filesystem::path path_;
    WriteBehindFile file_;
    std::vector<std::uint8_t> muxed_;
    bool videoBegun_ = false;
    bool audioBegun_ = false;
    bool headerWritten_ = false;
    std::int64_t framesPerFragment_ = 1;
    bool fragmentOpen_ = false;
    std::int64_t fragmentStart_ = 0;  // decoding time of the open fragment's first picture
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int32_t videoTimescale_ = 1;
    std::int32_t audioTimescale_ = 1;
};

}  // namespace quelvo
