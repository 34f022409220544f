#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "media/LibavPointers.hpp"

struct SwrContext;

namespace quelvo {

// Decodes one sound track into 48 kHz interleaved stereo float. Each decoded buffer is handed
// out at its own presentation time, less what the resampler still holds back from earlier
// buffers, so sound lands where the file puts it even across gaps. Throws the QuelvoError named
// at construction when the track cannot be decoded.
class SoundTrackDecoder {
  public:
    static constexpr int rate = 48000;

    // `frame` is the position of the first stereo frame in 48 kHz frames from the track's time
    // 0, rounded half away from zero; `samples` holds two floats per frame.
    using Place = std::function<void(std::int64_t frame, std::span<const float> samples)>;

    SoundTrackDecoder(const AVStream& track, const char* failure);
    ~SoundTrackDecoder();
    SoundTrackDecoder(const SoundTrackDecoder&) = delete;
    SoundTrackDecoder& operator=(const SoundTrackDecoder&) = delete;

    int stream() const { return stream_; }
    // One packet of the track; none drains the decoder. A buffer without a time is dropped.
    void decode(const AVPacket* packet, const Place& place);
    // Every packet of the track in `input`, then the decoder's last buffers. A read that fails
    // before the end throws QuelvoError(`readFailure`).
    void decodeAll(AVFormatContext& input, const Place& place, const char* readFailure);

    // Copies `samples` into `sound` from stereo frame `frame` on, leaving out whatever falls
    // before its start or after its end.
    static void placeInto(std::vector<float>& sound, std::int64_t frame,
                          std::span<const float> samples);

  private:
    void convert(const AVFrame& frame, const Place& place);
    [[noreturn]] void fail() const;

    int stream_;
    AVRational timeBase_;
    const char* failure_;
    CodecContextPtr decoder_;
    FramePtr frame_{av_frame_alloc()};
    SwrContext* resampler_ = nullptr;
};

}  // namespace quelvo
