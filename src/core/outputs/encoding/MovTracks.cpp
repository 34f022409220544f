/*
 * Fills in a libavformat stream from a plain track description, giving the muxer the codec, its
 * dimensions or sample format, and the setup bytes that decoders need first.
 */
#include "outputs/encoding/MovTracks.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>
#include <new>

namespace quelvo {

namespace {

// The stream's codec parameters own the result and libavformat releases it with av_free, so it
// must come from an av_malloc function. The zeroed padding lets bit readers run slightly past the
// end.
std::uint8_t* copyForCodec(const std::vector<std::uint8_t>& bytes) {
    auto* out = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (out == nullptr) throw std::bad_alloc();
    std::memcpy(out, bytes.data(), bytes.size());
    return out;
}

}  // namespace

void describeTrack(AVStream& stream, const MovVideoTrack& video) {
    // Only a request: writing the file header may replace it, so packet times must be rescaled to
    // the stream's final time base.
    stream.time_base = AVRational{1, video.fps};
    stream.avg_frame_rate = AVRational{video.fps, 1};
    stream.codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream.codecpar->codec_id = AV_CODEC_ID_H264;
    stream.codecpar->width = video.width;
    stream.codecpar->height = video.height;
    stream.codecpar->extradata = copyForCodec(video.parameterSets);
    stream.codecpar->extradata_size = int(video.parameterSets.size());
}

void describeTrack(AVStream& stream, const MovAudioTrack& audio) {
    stream.time_base = AVRational{1, audio.sampleRate};
    stream.codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream.codecpar->codec_id = AV_CODEC_ID_AAC;
    stream.codecpar->sample_rate = audio.sampleRate;
    av_channel_layout_default(&stream.codecpar->ch_layout, audio.channels);
    stream.codecpar->frame_size = audio.frameSize;
    stream.codecpar->initial_padding = audio.initialPadding;
    stream.codecpar->extradata = copyForCodec(audio.audioSpecificConfig);
    stream.codecpar->extradata_size = int(audio.audioSpecificConfig.size());
}

}  // namespace quelvo
