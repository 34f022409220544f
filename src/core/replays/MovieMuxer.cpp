/*
 * Wraps already encoded pictures and sound frames into a movie held in memory, using libavformat.
 * A constructor lays out the tracks and writes the header, write and writeSound then add packets
 * in the order they are called, and finish writes the trailer and hands the bytes over. Context
 * owns the libav objects and the output they write to, and releases them even when a constructor
 * throws halfway.
 */
#include "replays/MovieMuxer.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>
#include <new>

namespace quelvo {

std::string_view describe(MovieMuxError error) {
    switch (error) {
        case MovieMuxError::unsupported:
            return "Unsupported replay format";
        case MovieMuxError::cannotStart:
            return "Cannot save replay";
        case MovieMuxError::writeFailed:
            return "Replay write failed";
    }
    // Reached only by a value outside the enumerators; with no default in the switch, a compiler
    // can warn about a new one left out.
    return "Replay write failed";
}

namespace {

constexpr int ioBufferSize = 64 * 1024;

[[noreturn]] void refuse(MovieMuxError error) {
    throw CodedError<MovieMuxError>(error);
}

// Output kept in memory, seekable, as the movie muxer needs.
class MemoryOutput {
  public:
    MemoryOutput() {
        auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
        if (buffer == nullptr) throw std::bad_alloc();
        // The callbacks get this object's address as their opaque pointer, which is why it can be
        // neither copied nor moved.
        io_ = avio_alloc_context(buffer, ioBufferSize, 1, this, nullptr, &write, &seek);
        if (io_ == nullptr) {
            // A failed avio_alloc_context does not take over the buffer, so it is freed here.
            av_free(buffer);
            throw std::bad_alloc();
        }
    }
    ~MemoryOutput() {
        // The buffer is freed through the context because libavformat may have replaced the one
        // first given, and avio_context_free does not free it.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    AVIOContext* io() { return io_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    static int write(void* opaque, std::uint8_t* data, int size) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        // Writing may overwrite, extend or both. With 100 bytes held, 8 bytes at position 40 end
        // at 48 and change no size; at position 96 they end at 104 and the store grows by 4.
        const std::size_t end = self->position_ + std::size_t(size);
        if (self->bytes_.size() < end) self->bytes_.resize(end);
        std::memcpy(self->bytes_.data() + self->position_, data, std::size_t(size));
        self->position_ = end;
        return size;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        const auto size = std::int64_t(self->bytes_.size());
        std::int64_t target = 0;
        // AVSEEK_FORCE is a hint that may be combined with the mode, so it is masked off before
        // comparing.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                // A question about the size, which must leave the position alone.
                return size;
            case SEEK_SET:
                target = offset;
                break;
            case SEEK_CUR:
                target = std::int64_t(self->position_) + offset;
                break;
            case SEEK_END:
                target = size + offset;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (target < 0) return AVERROR(EINVAL);
        // A position past the end is accepted; the next write fills the gap with zeros.
        self->position_ = std::size_t(target);
        return target;
    }

    AVIOContext* io_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace

struct MovieMuxer::Context {
    MemoryOutput output;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    int soundStream = -1;

    void write(const std::vector<std::uint8_t>& bytes, int stream, std::int64_t pts,
               std::int64_t duration, bool keyFrame) {
        // Allocation also resets the packet's other fields, so no flag of the previous packet
        // carries over.
        if (av_new_packet(packet, int(bytes.size())) < 0) refuse(MovieMuxError::writeFailed);
        std::memcpy(packet->data, bytes.data(), bytes.size());
        packet->stream_index = stream;
        packet->pts = pts;
        // Decoding time equals presentation time, so pictures must come without reordering. Times
        // are passed on unconverted and must already be in the track's units.
        packet->dts = pts;
        packet->duration = duration;
        if (keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
        const int status = av_write_frame(format, packet);
        // av_write_frame leaves the packet with its caller, so it is released before the status
        // can throw.
        av_packet_unref(packet);
        if (status < 0) refuse(MovieMuxError::writeFailed);
    }

    ~Context() {
        av_packet_free(&packet);
        if (format != nullptr) {
            // The output owns this I/O context and is destroyed after this body, so the format
            // lets go of it first.
            format->pb = nullptr;
            avformat_free_context(format);
        }
    }
};

MovieMuxer::MovieMuxer(const std::vector<std::uint8_t>& parameterSets, std::int32_t timescale,
                       const std::optional<MovAudioTrack>& sound)
    : context_(std::make_unique<Context>()) {
    begin("mov", nullptr);
    // The video track must be created first, because write always addresses stream 0.
    AVStream* video = avformat_new_stream(context_->format, nullptr);
    if (video == nullptr || parameterSets.empty()) refuse(MovieMuxError::unsupported);
    describeTrack(*video, MovVideoTrack{1280, 720, timescale, parameterSets});
    if (sound) addSound(*sound);

    AVDictionary* options = nullptr;
    // The track counts in exactly these units, not in a multiple the muxer would round up to.
    av_dict_set_int(&options, "video_track_timescale", timescale, 0);
    writeHeader(options);
}

MovieMuxer::MovieMuxer(const MovAudioTrack& sound) : context_(std::make_unique<Context>()) {
    begin("ipod", "sound.m4a");
    addSound(sound);
    context_->soundStream = 0;
    writeHeader(nullptr);
}

// `name` only tells the muxer what kind of file it writes.
void MovieMuxer::begin(const char* format, const char* name) {
    if (avformat_alloc_output_context2(&context_->format, nullptr, format, name) < 0) {
        refuse(MovieMuxError::cannotStart);
    }
    context_->format->pb = context_->output.io();
    context_->packet = av_packet_alloc();
    if (context_->packet == nullptr) throw std::bad_alloc();
}

void MovieMuxer::addSound(const MovAudioTrack& sound) {
    AVStream* audio = avformat_new_stream(context_->format, nullptr);
    if (audio == nullptr || sound.audioSpecificConfig.empty()) refuse(MovieMuxError::unsupported);
    describeTrack(*audio, sound);
    // The index is 1 beside a video track and 0 when sound stands alone.
    context_->soundStream = audio->index;
}

void MovieMuxer::writeHeader(AVDictionary* options) {
    const int status = avformat_write_header(context_->format, &options);
    // The header call swaps the dictionary for the entries it did not recognise; those are freed
    // before a failure can throw.
    av_dict_free(&options);
    if (status < 0) refuse(MovieMuxError::cannotStart);
}

// Defined here, where Context is complete, as unique_ptr needs to delete it.
MovieMuxer::~MovieMuxer() = default;

void MovieMuxer::write(const std::vector<std::uint8_t>& picture, std::int64_t pts,
                       std::int64_t duration, bool keyFrame) {
    context_->write(picture, 0, pts, duration, keyFrame);
}

void MovieMuxer::writeSound(const std::vector<std::uint8_t>& frame, std::int64_t pts,
                            std::int64_t duration) {
    // A movie built without a sound track keeps -1 here and refuses sound.
    if (context_->soundStream < 0) refuse(MovieMuxError::writeFailed);
    context_->write(frame, context_->soundStream, pts, duration, true);
}

std::vector<std::uint8_t> MovieMuxer::finish() {
    // The trailer may go back to fill in earlier parts of the file, and the flush pushes out what
    // is still buffered. The bytes are moved away, so this is the last call on a muxer and is made
    // once.
    if (av_write_trailer(context_->format) < 0) refuse(MovieMuxError::writeFailed);
    avio_flush(context_->output.io());
    return std::move(context_->output.bytes());
}

}  // namespace quelvo
