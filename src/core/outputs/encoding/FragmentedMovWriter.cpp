#include "outputs/encoding/FragmentedMovWriter.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "base/QuelvoError.hpp"

namespace quelvo {

namespace {

constexpr int ioBufferSize = 256 * 1024;
constexpr int videoStream = 0;
constexpr int audioStream = 1;

std::uint8_t* copyForCodec(const std::vector<std::uint8_t>& bytes) {
    auto* out = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (out == nullptr) throw std::bad_alloc();
    std::memcpy(out, bytes.data(), bytes.size());
    return out;
}

}  // namespace

FragmentedMovWriter::FragmentedMovWriter(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) failWithErrno(errno);
}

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
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void FragmentedMovWriter::start(const MovVideoTrack& video, const MovAudioTrack& audio) {
    if (avformat_alloc_output_context2(&format_, nullptr, "mov", nullptr) < 0) fail(0);
    packet_ = av_packet_alloc();
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    io_ = avio_alloc_context(buffer, ioBufferSize, 1, this, nullptr, &writeBytes, &seekTo);
    if (packet_ == nullptr || buffer == nullptr || io_ == nullptr) {
        if (io_ == nullptr) av_free(buffer);
        fail(AVERROR(ENOMEM));
    }
    format_->pb = io_;
    // Hand every finished fragment to the system at once.
    format_->flush_packets = 1;

    AVStream* v = avformat_new_stream(format_, nullptr);
    AVStream* a = avformat_new_stream(format_, nullptr);
    if (v == nullptr || a == nullptr) fail(AVERROR(ENOMEM));
    v->time_base = AVRational{1, video.fps};
    v->avg_frame_rate = AVRational{video.fps, 1};
    v->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    v->codecpar->codec_id = AV_CODEC_ID_H264;
    v->codecpar->width = video.width;
    v->codecpar->height = video.height;
    v->codecpar->extradata = copyForCodec(video.parameterSets);
    v->codecpar->extradata_size = int(video.parameterSets.size());

    a->time_base = AVRational{1, audio.sampleRate};
    a->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    a->codecpar->codec_id = AV_CODEC_ID_AAC;
    a->codecpar->sample_rate = audio.sampleRate;
    av_channel_layout_default(&a->codecpar->ch_layout, audio.channels);
    a->codecpar->frame_size = audio.frameSize;
    a->codecpar->initial_padding = audio.initialPadding;
    a->codecpar->extradata = copyForCodec(audio.audioSpecificConfig);
    a->codecpar->extradata_size = int(audio.audioSpecificConfig.size());

    videoTimescale_ = video.fps;
    audioTimescale_ = audio.sampleRate;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+delay_moov", 0);
    const int status = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (status < 0) fail(status);
}

void FragmentedMovWriter::writeVideo(const EncodedVideoPacket& packet) {
    write(packet.data, packet.pts, packet.dts, 1, packet.keyFrame, videoStream, videoTimescale_);
}

void FragmentedMovWriter::writeAudio(const EncodedAudioPacket& packet) {
    write(packet.data, packet.pts, packet.pts, packet.duration, true, audioStream, audioTimescale_);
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
    const int status = av_interleaved_write_frame(format_, packet_);
    av_packet_unref(packet_);
    if (status < 0) fail(status);
    // A fragment reached the system: put it on the disk too, so that a power cut costs at most
    // the fragment being built, not whatever the page cache still held.
    if (unsynced_) {
        if (::fdatasync(fd_) != 0) failWithErrno(errno);
        unsynced_ = false;
    }
}

void FragmentedMovWriter::finish() {
    int status = av_write_trailer(format_);
    if (status < 0) fail(status);
    avio_flush(io_);
    if (io_->error < 0) fail(io_->error);
    if (::fsync(fd_) != 0) failWithErrno(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) failWithErrno(errno);
    release();
}

int FragmentedMovWriter::writeBytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* self = static_cast<FragmentedMovWriter*>(opaque);
    int written = 0;
    while (written < size) {
        const ssize_t n = ::write(self->fd_, bytes + written, std::size_t(size - written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            self->lastErrno_ = errno;
            return AVERROR(errno);
        }
        written += int(n);
    }
    self->unsynced_ = true;
    return written;
}

std::int64_t FragmentedMovWriter::seekTo(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<FragmentedMovWriter*>(opaque);
    if (whence == AVSEEK_SIZE) {
        const off_t here = ::lseek(self->fd_, 0, SEEK_CUR);
        const off_t end = ::lseek(self->fd_, 0, SEEK_END);
        ::lseek(self->fd_, here, SEEK_SET);
        return end;
    }
    const off_t result = ::lseek(self->fd_, off_t(offset), whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : result;
}

void FragmentedMovWriter::fail(int status) {
    if (lastErrno_ != 0) failWithErrno(lastErrno_);
    char text[AV_ERROR_MAX_STRING_SIZE] = "the media library refused the file";
    if (status < 0) av_strerror(status, text, sizeof text);
    throw QuelvoError(fmt::format("Recording file {} could not be written: {}.",
                                  path_.filename().string(), text));
}

void FragmentedMovWriter::failWithErrno(int errorNumber) {
    throw QuelvoError(fmt::format("Recording file {} could not be written: {}.",
                                  path_.filename().string(), std::strerror(errorNumber)));
}

}  // namespace quelvo
