/*
 * Decodes a movie a few pictures ahead on a queue and hands out the one that fits the asked time;
 * a still is loaded once and returned for any time. Preparing opens the file and decodes the first
 * pictures, later ticks drop passed ones and ask for another pass, and stopping empties the store
 * and frees the reader. Pictures and flags cross threads under one lock, while the reader belongs
 * to the queue. Posted tasks share ownership of the state, so they may outlive the player.
 */
#include "replays/ReplayPlayer.hpp"

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "base/QuelvoError.hpp"
#include "media/FramePool.hpp"
#include "media/LibavPointers.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/LocalMovie.hpp"
#include "replays/StillImage.hpp"

namespace quelvo {

struct ReplayPlayer::State : std::enable_shared_from_this<State> {
    explicit State(std::shared_ptr<Executor> executor) : queue(std::move(executor)) {}

    std::shared_ptr<Executor> queue;

    // Guards `frames`, `stopped`, `scheduled` and `still`. It is not held while decoding, so a
    // tick waits only for short moves.
    mutable std::mutex lock;
    std::deque<std::pair<double, FrameRef>> frames;
    bool stopped = false;
    // True from the posting of a pass until it ends, so ticks do not pile up passes on the queue.
    bool scheduled = false;
    FrameRef still;

    // The reader, used on `queue` only.
    InputPtr movie;
    AVStream* track = nullptr;
    CodecContextPtr decoder;
    PacketPtr packet{av_packet_alloc()};
    FramePtr decoded{av_frame_alloc()};
    ScalerPtr scaler;
    FramePool pictures{1280, 720, framesAhead + 2};
    bool drained = false;

    bool isStopped() const {
        std::lock_guard guard(lock);
        return stopped;
    }

    void prepareStill(const std::filesystem::path& file) {
        FrameRef picture = StillImage::frame(file);
        std::lock_guard guard(lock);
        // Checked under the lock that also covers storing the picture, since a stop may have come
        // while the file was being read.
        if (stopped) throw QuelvoError("Image playback cancelled");
        still = std::move(picture);
    }

    void prepareMovie(const std::filesystem::path& file) {
        movie = LocalMovie::open(file);
        if (!movie) throw QuelvoError("Cannot read replay");
        track = LocalMovie::firstVideoTrack(*movie);
        if (track == nullptr) throw QuelvoError("Replay has no video");
        if (isStopped()) throw QuelvoError("Replay cancelled");
        const AVCodec* codec = avcodec_find_decoder(track->codecpar->codec_id);
        decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!decoder || avcodec_parameters_to_context(decoder.get(), track->codecpar) < 0) {
            throw QuelvoError("Cannot read replay");
        }
        decoder->pkt_timebase = track->time_base;
        decoder->thread_count = 1;
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
            throw QuelvoError("Cannot read replay");
        // The first pass runs here, before completion, so a successful prepare has at least one
        // picture ready.
        decode();
        std::lock_guard guard(lock);
        if (frames.empty() || stopped) throw QuelvoError("Replay could not be prepared");
    }

    // One decoding pass: up to `framesAhead` pictures held.
    void decode() {
        for (;;) {
            {
                std::lock_guard guard(lock);
                if (stopped || frames.size() >= framesAhead) break;
            }
            auto picture = nextPicture();
            if (!picture) break;
            std::lock_guard guard(lock);
            if (!stopped) frames.push_back(std::move(*picture));
        }
        std::lock_guard guard(lock);
        scheduled = false;
    }

    // The next decoded picture with its time in seconds; none at the end or on a read error.
    std::optional<std::pair<double, FrameRef>> nextPicture() {
        if (!decoder) return std::nullopt;
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), decoded.get());
            if (received == 0) return converted();
            // EAGAIN asks for another packet. After the drain, or on any other code, there is
            // nothing more to give.
            if (received != AVERROR(EAGAIN) || drained) return std::nullopt;
            const int read = av_read_frame(movie.get(), packet.get());
            if (read < 0) {
                drained = true;
                // The null packet makes the decoder give out pictures it still holds back for
                // reordering.
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            const bool ours = packet->stream_index == track->index;
            const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) return std::nullopt;
        }
    }

    std::optional<std::pair<double, FrameRef>> converted() {
        const AVFrame& source = *decoded;
        // The call frees or reuses the context it is given, so the pointer must give up ownership
        // first or the context would be freed twice.
        scaler.reset(sws_getCachedContext(scaler.release(), source.width, source.height,
                                          AVPixelFormat(source.format), 1280, 720, AV_PIX_FMT_BGRA,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler) return std::nullopt;
        std::shared_ptr<ProgramFrame> picture = pictures.make();
        std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(picture->bytes().data())};
        const int strides[1] = {int(picture->bytesPerRow())};
        sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, planes, strides);
        const std::int64_t pts = source.best_effort_timestamp;
        const double seconds = pts == AV_NOPTS_VALUE ? 0 : double(pts) * av_q2d(track->time_base);
        av_frame_unref(decoded.get());
        return std::pair<double, FrameRef>{seconds, std::move(picture)};
    }

    void release() {
        decoder.reset();
        scaler.reset();
        movie.reset();
        track = nullptr;
    }
};

ReplayPlayer::ReplayPlayer() : ReplayPlayer(std::make_shared<SerialQueue>(queueLabel)) {}

// The executor must run one task at a time, as the reader has no lock, and not inside `post`, as
// frame() posts while holding the lock that decode() takes.
ReplayPlayer::ReplayPlayer(std::shared_ptr<Executor> queue)
    : state_(std::make_shared<State>(std::move(queue))) {}

ReplayPlayer::~ReplayPlayer() {
    stop();
}

void ReplayPlayer::prepare(const std::filesystem::path& file, bool still, Completion completion) {
    state_->queue->post([state = state_, file, still, completion = std::move(completion)] {
        try {
            if (still) {
                state->prepareStill(file);
            } else {
                state->prepareMovie(file);
            }
        } catch (...) {
            completion(std::current_exception());
            return;
        }
        // Outside the try block, so an exception from the callback itself does not call it a
        // second time.
        completion(nullptr);
    });
}

FrameRef ReplayPlayer::frame(double seconds) {
    std::lock_guard guard(state_->lock);
    if (state_->stopped) return nullptr;
    if (state_->still) return state_->still;
    // A picture stays in front until its successor is due: of 0, 0.05 and 0.10 asked at 0.07, 0 is
    // dropped and 0.05 stays.
    auto& frames = state_->frames;
    while (frames.size() >= 2 && frames[1].first <= seconds) frames.pop_front();
    if (!state_->scheduled) {
        state_->scheduled = true;
        state_->queue->post([state = state_] { state->decode(); });
    }
    if (frames.empty()) return nullptr;
    const double due = frames.front().first;
    // A picture due at 1.00 is given at 0.96 but not at 0.94, and no longer from 1.50 on.
    if (due <= seconds + earliness && seconds - due < lateness) return frames.front().second;
    return nullptr;
}

void ReplayPlayer::stop() {
    {
        std::lock_guard guard(state_->lock);
        if (state_->stopped) return;
        state_->stopped = true;
        state_->frames.clear();
        state_->still.reset();
    }
    // Freed on the queue, because a pass may be using the reader right now.
    state_->queue->post([state = state_] { state->release(); });
}

std::size_t ReplayPlayer::heldFrames() const {
    std::lock_guard guard(state_->lock);
    return state_->frames.size();
}

}  // namespace quelvo
