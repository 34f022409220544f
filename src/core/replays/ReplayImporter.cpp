/*
 * Turns a dropped file into a clip the replay player can use, on the importer's own queue.
 * Pictures dropped as replays go to the still path; the rest is opened as a movie, checked for
 * length and passed through Conversion. There, packets flow from the demuxer through decoder,
 * filter graph and H.264 encoder into an in-memory movie, and a highlight's sound is collected
 * alongside and written after the pictures. The output file is written once the whole movie
 * exists, so a failed conversion leaves no clip behind.
 */
#include "replays/ReplayImporter.hpp"

extern "C" {
#include <libavutil/display.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "media/I420Frame.hpp"
#include "media/LibavPointers.hpp"
#include "outputs/encoding/AacEncoder.hpp"
#include "outputs/encoding/H264Encoder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/Outcome.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/FilterGraphLibrary.hpp"
#include "replays/LocalMovie.hpp"
#include "replays/MovieMuxer.hpp"
#include "replays/SoundTrackDecoder.hpp"
#include "replays/StillImage.hpp"

namespace quelvo {

namespace {

constexpr const char* notLocal = "Drop a local video, JPG or PNG file.";
constexpr const char* replayLength =
    "Choose a video longer than 0 and no more than 30 seconds. The current clip is unchanged.";
constexpr const char* highlightLength = "Highlight clips must be 60 seconds or shorter.";
constexpr const char* noVideo = "This file has no supported video track.";
constexpr const char* importFailed = "Video import failed. The current clip is unchanged.";
constexpr int outputWidth = 1280;
constexpr int outputHeight = 720;
constexpr int outputRate = 30;

// The libavfilter calls in this importer go through this table instead of being called directly.
const FilterGraphLibrary& filters() {
    return FilterGraphLibrary::functions();
}

// The library takes the pointer's address and sets it to null; here that clears the deleter's own
// copy.
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const { filters().graph_free(&graph); }
};
struct FilterInOutDeleter {
    void operator()(AVFilterInOut* ends) const { filters().inout_free(&ends); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;

[[noreturn]] void failImport() {
    throw QuelvoError(importFailed);
}

void checkLength(double seconds, bool highlight) {
    const double limit =
        highlight ? ReplayImporter::highlightLimitSeconds : ReplayImporter::replayLimitSeconds;
    // Zero, negative and non-finite lengths are refused with the same text as long ones; a length
    // equal to the limit passes.
    if (!(std::isfinite(seconds) && seconds > 0 && seconds <= limit)) {
        throw QuelvoError(highlight ? highlightLength : replayLength);
    }
}

double secondsOf(std::int64_t value, AVRational base) {
    // An unknown time becomes NaN, which checkLength refuses. A known one is scaled by its base:
    // 450000 in units of 1/90000 is 5 seconds.
    if (value == AV_NOPTS_VALUE) return std::numeric_limits<double>::quiet_NaN();
    return double(value) * av_q2d(base);
}

// A file that no allowed demuxer reads has no length to check.
InputPtr openMovie(const std::filesystem::path& source, bool highlight) {
    InputPtr input = LocalMovie::open(source);
    if (!input) throw QuelvoError(highlight ? highlightLength : replayLength);
    return input;
}

// Quarter turns clockwise that make the stored picture upright, from its display matrix.
int quarterTurns(const AVStream& stream) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix == nullptr) return 0;
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) return 0;
    // The matrix angle is counter-clockwise, so the sign is flipped: 90 gives -1, and adding 4
    // makes it 3 clockwise turns, while -90 gives 1. The addition is needed because % keeps the
    // sign in C++.
    const long turns = std::lround(-counterClockwise / 90.0) % 4;
    return int((turns + 4) % 4);
}

// A track that states no start is taken to begin at 0.
double startOf(const AVStream& stream) {
    return stream.start_time == AV_NOPTS_VALUE ? 0 : secondsOf(stream.start_time, stream.time_base);
}

// A highlight's sound: the part of the movie's first audio track that overlaps the picture, at
// 48 kHz stereo, placed where it plays against the picture's start.
class HighlightSound {
  public:
    static constexpr int rate = SoundTrackDecoder::rate;

    // None when the movie has no sound, or none that overlaps the picture.
    static std::unique_ptr<HighlightSound> of(AVFormatContext& input, const AVStream& video) {
        // Libav picks the stream when a file has several audio tracks; a negative result means
        // there is none.
        const int found = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (found < 0) return nullptr;
        const AVStream& audio = *input.streams[found];
        const double videoStart = startOf(video);
        const double begin = std::max(videoStart, startOf(audio));
        // An audio track of unknown length makes the second argument NaN. The comparison with it
        // is false, so min keeps the picture's end, and the argument order matters.
        const double end = std::min(videoStart + secondsOf(video.duration, video.time_base),
                                    startOf(audio) + secondsOf(audio.duration, audio.time_base));
        // With a picture from 0 to 10 seconds and sound from 0.5 to 12, the overlap runs from 0.5
        // to 10. Written as a negation so that NaN also counts as no overlap.
        if (!(end - begin > 0)) return nullptr;
        return std::unique_ptr<HighlightSound>(new HighlightSound(audio, videoStart, begin, end));
    }

    int stream() const { return decoder_.stream(); }

    // Taken from the encoder that will produce the packets, so the track's description matches
    // them.
    MovAudioTrack track() const {
        return {rate, 2, encoder_.frameSize(), encoder_.initialPadding(),
                encoder_.audioSpecificConfig()};
    }

    // One packet of the sound's track; none drains the decoder.
    void decode(const AVPacket* packet) {
        decoder_.decode(packet, [this](std::int64_t frame, std::span<const float> samples) {
            place(frame, samples);
        });
    }

    // Encodes the whole buffer in one go, so it must follow the draining decode call. The first
    // sample's time is first_, which keeps a late sound late against the picture, and flush brings
    // out the frames the encoder still holds.
    void writeTo(MovieMuxer& muxer) {
        for (const EncodedAudioPacket& packet : encoder_.encode(samples_, first_)) {
            muxer.writeSound(packet.data, packet.pts, packet.duration);
        }
        for (const EncodedAudioPacket& packet : encoder_.flush()) {
            muxer.writeSound(packet.data, packet.pts, packet.duration);
        }
    }

  private:
    // Times become 48 kHz frames. An overlap from 0.5 to 10 seconds, with the picture starting at
    // 0, gives first_ 24000 and 456000 frames, or 912000 floats for two channels. The buffer
    // starts as zeros, so stretches the decoder does not fill stay silent.
    HighlightSound(const AVStream& audio, double videoStart, double begin, double end)
        : decoder_(audio, importFailed),
          videoStart_(std::llround(videoStart * rate)),
          first_(std::llround((begin - videoStart) * rate)),
          samples_(std::size_t(std::llround((end - begin) * rate)) * 2, 0.0f) {}

    void place(std::int64_t frame, std::span<const float> samples) {
        // Moves from the movie's clock to the buffer's. With the picture starting at frame 48000
        // and first_ at 24000, decoded frame 72000 lands at offset 0; earlier sound gives a
        // negative offset.
        SoundTrackDecoder::placeInto(samples_, frame - videoStart_ - first_, samples);
    }

    SoundTrackDecoder decoder_;
    std::int64_t videoStart_;
    std::int64_t first_;
    std::vector<float> samples_;
    AacEncoder encoder_;
};

// Decodes the track, turns, fits and centres each picture on black at a constant 30 frames per
// second, and encodes the result into a movie in memory.
class Conversion {
  public:
    // Keeps references to the input and track and a plain pointer to the sound, so all three must
    // outlive the conversion.
    Conversion(AVFormatContext& input, AVStream& track, HighlightSound* sound)
        : input_(input), track_(track), sound_(sound) {
        const AVCodec* codec = avcodec_find_decoder(track.codecpar->codec_id);
        if (codec == nullptr) throw QuelvoError(noVideo);
        decoder_.reset(avcodec_alloc_context3(codec));
        // The packet and both frames were allocated by their member initialisers; their failures
        // are caught here along with the decoder's.
        if (!decoder_ || !packet_ || !decoded_ || !filtered_) throw std::bad_alloc();
        if (avcodec_parameters_to_context(decoder_.get(), track.codecpar) < 0) failImport();
        // Tells the decoder the unit of the packet timestamps.
        decoder_->pkt_timebase = track.time_base;
        if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) throw QuelvoError(noVideo);
        turns_ = quarterTurns(track);
        // An odd number of quarter turns swaps width and height, so the fit is worked out for the
        // upright picture.
        const bool sideways = turns_ % 2 == 1;
        const double width = sideways ? track.codecpar->height : track.codecpar->width;
        const double height = sideways ? track.codecpar->width : track.codecpar->height;
        if (!(width > 0 && height > 0)) throw QuelvoError("Invalid video dimensions.");
        // The smaller ratio keeps the whole picture inside the frame: 1080x1920 gives min(1.185,
        // 0.375), so it becomes 405x720. The clamp keeps a very thin picture from rounding to a
        // side of 0.
        const double scale = std::min(outputWidth / width, outputHeight / height);
        fitWidth_ = std::clamp(int(std::lround(width * scale)), 1, outputWidth);
        fitHeight_ = std::clamp(int(std::lround(height * scale)), 1, outputHeight);
    }

    std::vector<std::uint8_t> run() {
        while (true) {
            const int status = av_read_frame(&input_, packet_.get());
            if (status == AVERROR_EOF) break;
            if (status < 0) failImport();
            // The sound reads the packet before it is unreferenced below. Replays pass no sound,
            // and packets of other streams are skipped.
            if (sound_ && packet_->stream_index == sound_->stream()) sound_->decode(packet_.get());
            const bool ours = packet_->stream_index == track_.index;
            const int sent = ours ? avcodec_send_packet(decoder_.get(), packet_.get()) : 0;
            // The decoder holds its own reference to whatever it still needs, so the packet can be
            // released before the result is checked.
            av_packet_unref(packet_.get());
            if (sent < 0) failImport();
            // Emptying the decoder after each packet leaves it room to accept the next one.
            if (ours) drainDecoder();
        }
        // A null packet starts draining, which brings out the pictures the decoder held back for
        // reordering.
        if (avcodec_send_packet(decoder_.get(), nullptr) < 0) failImport();
        drainDecoder();
        // The graph is built from the first decoded picture, so its absence means the track gave
        // none.
        if (!graph_) failImport();
        // The last picture lasts to the track's end, so the rate filter keeps it.
        if (filters().buffersrc_close(source_, trackEnd(), AV_BUFFERSRC_FLAG_PUSH) < 0)
            failImport();
        drainFilter();
        // The encoder's delayed pictures go in before any sound and before finish closes the
        // movie.
        for (const EncodedVideoPacket& packet : encoder_.flush()) mux(packet);
        if (sound_) {
            sound_->decode(nullptr);
            sound_->writeTo(muxer());
        }
        return muxer().finish();
    }

  private:
    // In the track's own time base, the unit the graph's source was set up with.
    std::int64_t trackEnd() const {
        const std::int64_t start = track_.start_time == AV_NOPTS_VALUE ? 0 : track_.start_time;
        return start + track_.duration;
    }

    void drainDecoder() {
        for (;;) {
            const int status = avcodec_receive_frame(decoder_.get(), decoded_.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
            if (status < 0) failImport();
            // Size and pixel format are taken from a real picture, not from the container's
            // claims.
            if (!graph_) buildGraph(*decoded_);
            // Falls back on the decoder's estimate for pictures that carry no timestamp, as the
            // rate filter works from these times.
            decoded_->pts = decoded_->best_effort_timestamp;
            // The source takes over the picture's references and resets the frame, so it can be
            // used for the next receive.
            if (filters().buffersrc_add_frame(source_, decoded_.get()) < 0) failImport();
            drainFilter();
        }
    }

    // One picture in may give none, one or several out, because the rate filter drops and repeats
    // pictures to hold 30 per second. EAGAIN means it wants more input.
    void drainFilter() {
        for (;;) {
            const int status = filters().buffersink_get_frame(sink_, filtered_.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
            if (status < 0) failImport();
            encode(*filtered_);
            av_frame_unref(filtered_.get());
        }
    }

    void encode(const AVFrame& frame) {
        I420Frame picture(outputWidth, outputHeight);
        copyPlane(frame, 0, picture.y(), outputWidth, outputHeight);
        copyPlane(frame, 1, picture.u(), picture.chromaWidth(), picture.chromaHeight());
        copyPlane(frame, 2, picture.v(), picture.chromaWidth(), picture.chromaHeight());
        // The filter's output has a constant rate, so a plain count serves as the time: picture 45
        // plays at 1.5 seconds.
        for (const EncodedVideoPacket& packet : encoder_.encode(picture, frames_++)) mux(packet);
    }

    static void copyPlane(const AVFrame& frame, int plane, std::span<std::uint8_t> to, int width,
                          int height) {
        // Copied row by row because libav's rows may be padded, or even run upwards with a
        // negative linesize, while the target rows are packed at exactly the width.
        for (int y = 0; y < height; ++y) {
            std::memcpy(to.data() + std::size_t(y) * std::size_t(width),
                        frame.data[plane] + std::ptrdiff_t(y) * frame.linesize[plane],
                        std::size_t(width));
        }
    }

    // Made on first use from the encoder's parameter sets and, for a highlight, the sound's
    // description. Both tracks must be declared at this point, before any packet is written.
    MovieMuxer& muxer() {
        if (!muxer_) {
            muxer_ = std::make_unique<MovieMuxer>(
                encoder_.parameterSets(), outputRate,
                sound_ ? std::optional(sound_->track()) : std::nullopt);
        }
        return *muxer_;
    }

    void mux(const EncodedVideoPacket& packet) {
        // One unit of a timescale of 30, so each picture lasts 1/30 second.
        muxer().write(packet.data, packet.pts, 1, packet.keyFrame);
    }

    // The turn comes first, since the fitted size is that of the upright picture; no turn adds no
    // filter. The format comes last, so the sink delivers the three planes that encode copies.
    std::string chain() const {
        std::string turn;
        if (turns_ == 1) turn = "transpose=clock,";
        if (turns_ == 2) turn = "hflip,vflip,";
        if (turns_ == 3) turn = "transpose=cclock,";
        return fmt::format(
            "{}scale={}:{}:flags=bicubic,setsar=1,pad={}:{}:({}-iw)/2:({}-ih)/2:black,fps={},"
            "format=yuv420p",
            turn, fitWidth_, fitHeight_, outputWidth, outputHeight, outputWidth, outputHeight,
            outputRate);
    }

    void buildGraph(const AVFrame& first) {
        graph_.reset(filters().graph_alloc());
        if (!graph_) throw std::bad_alloc();
        graph_->nb_threads = 1;
        // A numerator of 0 means the aspect is unknown, and square pixels are assumed.
        const AVRational aspect =
            first.sample_aspect_ratio.num > 0 ? first.sample_aspect_ratio : AVRational{1, 1};
        const std::string arguments =
            fmt::format("video_size={}x{}:pix_fmt={}:time_base={}/{}:pixel_aspect={}/{}",
                        first.width, first.height, first.format, track_.time_base.num,
                        track_.time_base.den, aspect.num, aspect.den);
        if (filters().graph_create_filter(&source_, filters().get_by_name("buffer"), "in",
                                          arguments.c_str(), nullptr, graph_.get()) < 0 ||
            filters().graph_create_filter(&sink_, filters().get_by_name("buffersink"), "out",
                                          nullptr, nullptr, graph_.get()) < 0) {
            failImport();
        }
        FilterInOutPtr outputs(filters().inout_alloc());
        FilterInOutPtr inputs(filters().inout_alloc());
        if (!outputs || !inputs) throw std::bad_alloc();
        // The names are seen from the chain's side: the source's output feeds the chain's open
        // input "in", and the sink takes its "out". They are duplicated because freeing the ends
        // frees the names too.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        // The parser consumes the lists and writes back what is left of them, so ownership leaves
        // the smart pointers first. Both remainders are freed before the result is checked, so a
        // chain that does not parse leaks nothing.
        AVFilterInOut* open = inputs.release();
        AVFilterInOut* given = outputs.release();
        const int parsed =
            filters().graph_parse_ptr(graph_.get(), chain().c_str(), &open, &given, nullptr);
        filters().inout_free(&open);
        filters().inout_free(&given);
        if (parsed < 0 || filters().graph_config(graph_.get(), nullptr) < 0) failImport();
    }

    static H264EncoderSettings encoderSettings() {
        H264EncoderSettings settings;
        settings.bitRate = 8'000'000;
        // A key frame at least every 30 pictures, which is one second of the clip.
        settings.keyFrameInterval = outputRate;
        return settings;
    }

    AVFormatContext& input_;
    AVStream& track_;
    HighlightSound* sound_;
    CodecContextPtr decoder_;
    PacketPtr packet_{av_packet_alloc()};
    FramePtr decoded_{av_frame_alloc()};
    FramePtr filtered_{av_frame_alloc()};
    FilterGraphPtr graph_;
    // Both contexts belong to the graph and are freed with it.
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int turns_ = 0;
    int fitWidth_ = outputWidth;
    int fitHeight_ = outputHeight;
    H264Encoder encoder_{encoderSettings()};
    std::unique_ptr<MovieMuxer> muxer_;
    std::int64_t frames_ = 0;
};

ReplayImport::Prepared importMovie(const std::filesystem::path& source,
                                   const std::filesystem::path& folder, bool highlight) {
    const InputPtr input = openMovie(source, highlight);
    // The container's length is checked before looking for a track, and the picture track's own
    // length after. Either can refuse the file, and the track's length is the one returned.
    checkLength(secondsOf(input->duration, AVRational{1, AV_TIME_BASE}), highlight);
    AVStream* track = LocalMovie::firstVideoTrack(*input);
    if (track == nullptr) throw QuelvoError(noVideo);
    const double duration = secondsOf(track->duration, track->time_base);
    checkLength(duration, highlight);
    std::vector<std::uint8_t> movie;
    try {
        // Replays are silent; a highlight keeps the sound that plays with its picture.
        const auto sound = highlight ? HighlightSound::of(*input, *track) : nullptr;
        movie = Conversion(*input, *track, sound.get()).run();
    } catch (const CodedError<MovieMuxError>&) {
        failImport();
    }
    // Reached after the conversion succeeded, so a refused file does not even create the folder.
    std::filesystem::create_directories(folder);
    const std::filesystem::path output =
        folder / ("Imported-" + Uuid::random().upperText() + ".mov");
    AtomicFile::write(output,
                      std::string_view(reinterpret_cast<const char*>(movie.data()), movie.size()));
    return {output, duration, false};
}

}  // namespace

ReplayImporter::ReplayImporter() : ReplayImporter(std::make_shared<SerialQueue>(queueLabel)) {}

ReplayImporter::ReplayImporter(std::shared_ptr<Executor> queue) : queue_(std::move(queue)) {}

void ReplayImporter::prepare(const std::filesystem::path& source,
                             const std::filesystem::path& folder, bool highlight,
                             Completion completion) {
    // The paths are captured by copy, as the caller's references may be gone by the time the queue
    // runs this.
    queue_->post([source, folder, highlight, completion = std::move(completion)] {
        auto outcome = Outcome<Prepared>::of([&] { return convert(source, folder, highlight); });
        if (outcome.ok()) {
            // Called outside the wrapped conversion, so an exception from the completion is not
            // mistaken for a failed import and does not trigger a second call. It runs on the
            // importer's queue.
            completion(nullptr, outcome.value());
        } else {
            completion(outcome.error(), {});
        }
    });
}

ReplayImport::Prepared ReplayImporter::convert(const std::filesystem::path& source,
                                               const std::filesystem::path& folder,
                                               bool highlight) {
    std::error_code error;
    // The error_code overload returns false for a missing or unreadable path instead of throwing,
    // so these get the same text as a folder.
    if (source.empty() || !std::filesystem::is_regular_file(source, error)) {
        throw QuelvoError(notLocal);
    }
    // Chosen by the file's name. A still has duration 0, and a picture dropped as a highlight is
    // treated as a movie instead.
    if (!highlight && StillImage::isPictureName(source))
        return {StillImage::prepare(source, folder), 0, true};
    return importMovie(source, folder, highlight);
}

}  // namespace quelvo
