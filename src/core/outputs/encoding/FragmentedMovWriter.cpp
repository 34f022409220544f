#include "outputs/encoding/FragmentedMovWriter.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/QuelvoError.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

namespace {

constexpr int ioBufferSize = 256 * 1024;
constexpr int videoStream = 0;
constexpr int audioStream = 1;

QuelvoError unwritable(const std::filesystem::path& path, const char* reason) {
    return QuelvoError(fmt::format("Recording file {} could not be written: {}.",
                                   path.filename().string(), reason));
}

}  // namespace

FragmentedMovWriter::FragmentedMovWriter(std::filesystem::path path, std::size_t unwrittenLimit,
                                         std::function<void()> onMade)
    : path_(path), file_(std::move(path), unwrittenLimit, std::move(onMade)) {}

FragmentedMovWriter::~FragmentedMovWriter() {
    release();
}

void FragmentedMovWriter::release() {
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (format_ != nullptr) {
        format_->pb = nullptr;
        avformat_free_context(format_);
        format_ = nullptr;
    }
    av_packet_free(&packet_);
}

void FragmentedMovWriter::start(const MovVideoTrack& video, const MovAudioTrack& audio) {
    if (avformat_alloc_output_context2(&format_, nullptr, "mov", nullptr) < 0) fail(0);
    packet_ = av_packet_alloc();
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    // Not seekable: what reaches the file is only ever appended.
    io_ = avio_alloc_context(buffer, ioBufferSize, 1, this, nullptr, &writeBytes, nullptr);
    if (packet_ == nullptr || buffer == nullptr || io_ == nullptr) {
        if (io_ == nullptr) av_free(buffer);
        fail(AVERROR(ENOMEM));
    }
    format_->pb = io_;

    AVStream* v = avformat_new_stream(format_, nullptr);
    AVStream* a = avformat_new_stream(format_, nullptr);
    if (v == nullptr || a == nullptr) fail(AVERROR(ENOMEM));
    describeTrack(*v, video);
    describeTrack(*a, audio);

    videoTimescale_ = video.fps;
    framesPerFragment_ = std::max<std::int64_t>(1, std::llround(video.fps * fragmentSeconds));
    audioTimescale_ = audio.sampleRate;

    AVDictionary* options = nullptr;
    // Fragments are cut here, by the pictures' time, whether or not a key frame comes.
    av_dict_set(&options, "movflags", "empty_moov+delay_moov+frag_custom", 0);
    const int status = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (status < 0) fail(status);
}

void FragmentedMovWriter::writeVideo(const EncodedVideoPacket& packet) {
    // A picture past the open fragment's time (its last ones never came) starts the next one.
    if (headerWritten_ && fragmentOpen_ && packet.dts - fragmentStart_ >= framesPerFragment_) {
        closeFragment();
    }
    if (!fragmentOpen_) {
        fragmentStart_ = packet.dts;
        fragmentOpen_ = true;
    }
    write(packet.data, packet.pts, packet.dts, 1, packet.keyFrame, videoStream, videoTimescale_);
    videoBegun_ = true;
    writeHeaderOnce();
    // Out with its last picture, not with the next one, which the encoder gives a picture later.
    if (headerWritten_ && packet.dts - fragmentStart_ + 1 >= framesPerFragment_) closeFragment();
}

void FragmentedMovWriter::writeAudio(const EncodedAudioPacket& packet) {
    write(packet.data, packet.pts, packet.pts, packet.duration, true, audioStream, audioTimescale_);
    audioBegun_ = true;
    writeHeaderOnce();
}

void FragmentedMovWriter::writeHeaderOnce() {
    // The header waits for the first packet of each track, whose time stamps tell where each
    // begins (the audio's priming samples); it then goes out at once with them as the first
    // fragment, so that the file plays from its first picture.
    if (headerWritten_ || !videoBegun_ || !audioBegun_) return;
    headerWritten_ = true;
    // The first cut writes only the header; the second, the fragment.
    cutFragment();
    cutFragment();
}

void FragmentedMovWriter::closeFragment() {
    cutFragment();
    fragmentOpen_ = false;
}

void FragmentedMovWriter::cutFragment() {
    const int status = av_write_frame(format_, nullptr);
    if (status < 0) fail(status);
    avio_flush(io_);
    passOn();
}

void FragmentedMovWriter::write(const std::vector<std::uint8_t>& data, std::int64_t pts,
                                std::int64_t dts, std::int64_t duration, bool keyFrame, int stream,
                                int timescale) {
    if (av_new_packet(packet_, int(data.size())) < 0) fail(AVERROR(ENOMEM));
    std::memcpy(packet_->data, data.data(), data.size());
    packet_->pts = pts;
    packet_->dts = dts;
    packet_->duration = duration;
    packet_->stream_index = stream;
    if (keyFrame) packet_->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet_, AVRational{1, timescale}, format_->streams[stream]->time_base);
    // Each track gathers its own part of a fragment, so packets need no interleaving.
    const int status = av_write_frame(format_, packet_);
    av_packet_unref(packet_);
    if (status < 0) fail(status);
}

void FragmentedMovWriter::finish() {
    const int status = av_write_trailer(format_);
    if (status < 0) fail(status);
    avio_flush(io_);
    passOn();
    try {
        file_.close();
    } catch (const FileError& failure) {
        failWithErrno(failure.errorNumber());
    }
    release();
}

void FragmentedMovWriter::passOn() {
    if (muxed_.empty()) return;
    try {
        file_.append(std::exchange(muxed_, {}));
    } catch (const FileError& failure) {
        failWithErrno(failure.errorNumber());
    }
}

int FragmentedMovWriter::writeBytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* self = static_cast<FragmentedMovWriter*>(opaque);
    self->muxed_.insert(self->muxed_.end(), bytes, bytes + size);
    return size;
}

void FragmentedMovWriter::fail(int status) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "the media library refused the file";
    if (status < 0) av_strerror(status, text, sizeof text);
    throw unwritable(path_, text);
}

void FragmentedMovWriter::failWithErrno(int errorNumber) {
    throw unwritable(path_, std::strerror(errorNumber));
}

}  // namespace quelvo
