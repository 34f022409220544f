/*
 * Answers for the picture or a stretch of sound of one prepared clip at a given time. prepare
 * posts to the decoding executor, where the sound is first decoded whole into memory and the
 * picture is then left to the video reader; audio copies from that memory and frame asks the
 * reader. A stop is final: it empties the sound and makes a decode in progress give up.
 */
#include "replays/HighlightClipPlayer.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/QuelvoError.hpp"
#include "media/LibavPointers.hpp"
#include "platform/Outcome.hpp"
#include "replays/LocalMovie.hpp"
#include "replays/ReplayPlayer.hpp"
#include "replays/SoundTrackDecoder.hpp"

namespace quelvo {

namespace {

constexpr const char* unavailable = "Audio clip is unavailable";
constexpr const char* invalidDuration = "Invalid highlight duration";
constexpr const char* cannotDecode = "Could not decode highlight audio";
constexpr const char* unsupported = "Unsupported highlight audio";
constexpr const char* decodeFailed = "Highlight audio decode failed";
constexpr int rate = SoundTrackDecoder::rate;

// The first frame of time `seconds`, halves away from zero.
std::int64_t frameAt(double seconds) {
    return std::llround(seconds * rate);
}

}  // namespace

// Held by a shared pointer so that a posted preparation can finish after the player itself is
// gone.
struct HighlightClipPlayer::State {
    State(std::shared_ptr<ReplayPlayback> reader, std::shared_ptr<Executor> queue)
        : video(std::move(reader)), decoding(std::move(queue)) {}

    std::shared_ptr<ReplayPlayback> video;
    std::shared_ptr<Executor> decoding;

    mutable std::mutex lock;
    bool stopped = false;
    // Two floats for each frame from clip time 0, guarded by lock. Empty for a still, for a movie
    // without sound and after a stop.
    std::vector<float> pcm;

    bool isStopped() const {
        std::lock_guard guard(lock);
        return stopped;
    }

    void prepare(const std::filesystem::path& file, double duration, bool still, bool audioOnly,
                 const Completion& completion) {
        try {
            std::vector<float> sound;
            if (!still) sound = decode(file, duration, audioOnly);
            if (still && audioOnly) throw QuelvoError(unavailable);
            {
                std::lock_guard guard(lock);
                // Checked under the same lock as the store below; otherwise a stop in between
                // would empty pcm and the store would fill it again.
                if (stopped) throw TaskCancelled();
                pcm = std::move(sound);
            }
        } catch (...) {
            completion(std::current_exception());
            return;
        }
        if (audioOnly) {
            completion(nullptr);
            return;
        }
        // The reader gives the final answer, so completion is passed on and not called here.
        video->prepare(file, still, completion);
    }

    std::vector<float> decode(const std::filesystem::path& file, double duration, bool audioOnly) {
        const InputPtr input = LocalMovie::open(file);
        if (!input) throw QuelvoError(cannotDecode);
        const AVStream* track = LocalMovie::firstSoundTrack(*input);
        // A movie may be silent, a sound clip may not.
        if (track == nullptr) {
            if (audioOnly) throw QuelvoError(unavailable);
            return {};
        }
        // Negated as a whole so that NaN is refused too, and placed before the buffer, whose size
        // depends on it.
        if (!(std::isfinite(duration) && duration > 0 && duration <= longestSound)) {
            throw QuelvoError(invalidDuration);
        }
        // Rounded up so that a part frame at the end has room: 100.2 frames give 101, or 202
        // floats.
        std::vector<float> sound(std::size_t(std::ceil(duration * rate)) * 2, 0.0f);
        SoundTrackDecoder decoder(*track, unsupported);
        // Each buffer replaces what lies at its own time; whatever falls outside is dropped.
        decoder.decodeAll(
            *input,
            [&](std::int64_t frame, std::span<const float> samples) {
                // Asked for each buffer, so a stop ends a long decode early.
                if (isStopped()) throw TaskCancelled();
                SoundTrackDecoder::placeInto(sound, frame, samples);
            },
            decodeFailed);
        return sound;
    }
};

HighlightClipPlayer::HighlightClipPlayer(std::shared_ptr<ReplayPlayback> video,
                                         std::shared_ptr<Executor> decoding)
    : state_(std::make_shared<State>(std::move(video), std::move(decoding))) {}

std::function<std::shared_ptr<HighlightPlayback>()> HighlightClipPlayer::factory(
    std::shared_ptr<Executor> decoding) {
    // Players from one factory share the decoding executor, but each gets a video reader of its
    // own.
    return [decoding = std::move(decoding)] {
        return std::make_shared<HighlightClipPlayer>(std::make_shared<ReplayPlayer>(), decoding);
    };
}

HighlightClipPlayer::~HighlightClipPlayer() {
    stop();
}

void HighlightClipPlayer::prepare(const std::filesystem::path& file, double duration, bool still,
                                  bool audioOnly, Completion completion) {
    state_->decoding->post(
        [state = state_, file, duration, still, audioOnly, completion = std::move(completion)] {
            state->prepare(file, duration, still, audioOnly, completion);
        });
}

FrameRef HighlightClipPlayer::frame(double seconds) {
    return state_->video->frame(seconds);
}

std::vector<float> HighlightClipPlayer::audio(double seconds) {
    std::vector<float> result(samplesPerCall, 0.0f);
    std::lock_guard guard(state_->lock);
    if (state_->stopped) return result;
    // A time before 0 reads from the start. With two floats per frame, frame 1600 begins at index
    // 3200.
    const std::size_t first = std::size_t(std::max<std::int64_t>(frameAt(seconds), 0)) * 2;
    const std::vector<float>& pcm = state_->pcm;
    if (first >= pcm.size()) return result;
    // Near the end only what is left is copied, and the rest of the result stays silent.
    std::copy_n(pcm.begin() + std::ptrdiff_t(first), std::min(samplesPerCall, pcm.size() - first),
                result.begin());
    return result;
}

void HighlightClipPlayer::stop() {
    {
        std::lock_guard guard(state_->lock);
        if (state_->stopped) return;
        state_->stopped = true;
        state_->pcm = {};
    }
    // Called after the lock is released, so audio does not wait for the reader to stop.
    state_->video->stop();
}

std::size_t HighlightClipPlayer::heldSamples() const {
    std::lock_guard guard(state_->lock);
    return state_->pcm.size();
}

}  // namespace quelvo
