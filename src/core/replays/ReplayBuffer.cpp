/*
 * Keeps the latest encoded frames in a ring and cuts requested windows out of it. Public calls
 * post their work to the capture queue, where State encodes, trims and tracks the one pending
 * request. A capture waits until a frame at or past its window's end is added; then the frames are
 * copied out and saved on the export queue, and the result is posted back. The generation ties a
 * save to the reset it began under, so a late result cannot alter a newer status.
 */
#include "replays/ReplayBuffer.hpp"

#include <fmt/format.h>

#include <chrono>
#include <deque>
#include <optional>
#include <semaphore>
#include <utility>

#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "media/I420Frame.hpp"
#include "outputs/encoding/H264Encoder.hpp"
#include "platform/Outcome.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

namespace {

using namespace std::chrono_literals;

// Bounds the wait for the window's last frame when video stops arriving.
constexpr auto requestTimeout = 5s;
// At 30 ticks per second this gives about five status reports a second while nothing else changes.
constexpr std::int64_t reportEveryTicks = 6;
// x264 reports no status of its own; this stands for its refusal.
constexpr int refused = -1;

// With no reordering and no delay, one picture in gives one packet out. encode depends on that to
// label the packet with the tick it was called for.
H264EncoderSettings ringSettings() {
    H264EncoderSettings settings;
    settings.bitRate = ReplayBuffer::bitRate;
    settings.keyFrameInterval = 1;
    settings.allowFrameReordering = false;
    // Real time: each picture leaves the encoder with the call that takes it.
    settings.delay = H264Delay::none;
    return settings;
}

struct Request {
    Uuid id;
    ReplayOptions::Window window;
    std::filesystem::path folder;
    ReplayOptions options;
};

// Up to two missing ticks in a row are bridged by the frame before them.
bool complete(const std::vector<ReplayFrame>& frames, ReplayOptions::Window window) {
    // The window's first and last ticks must be there exactly; a gap at either end is not bridged.
    if (frames.empty() || frames.front().tick != window.start || frames.back().tick != window.end) {
        return false;
    }
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const std::int64_t step = frames[i].tick - frames[i - 1].tick;
        // Ticks 10 and 13 pass, as only 11 and 12 are missing; 10 and 14 do not. A step below 1
        // means a repeated or backward tick.
        if (step < 1 || step > 3) return false;
    }
    return true;
}

}  // namespace

// Held by shared_ptr because posted work refers to it through weak_from_this.
struct ReplayBuffer::State : std::enable_shared_from_this<State> {
    State(std::shared_ptr<Executor> captureQueue, std::shared_ptr<Executor> exportQueue,
          ReplayMovie::Deadlines deadlines)
        : queue(std::move(captureQueue)), exports(std::move(exportQueue)), deadlines(deadlines) {}

    std::shared_ptr<Executor> queue;
    std::shared_ptr<Executor> exports;
    const ReplayMovie::Deadlines deadlines;
    // Shared with the caller's thread: append takes a slot there and encode gives it back on the
    // capture queue.
    std::counting_semaphore<slotCount> slots{slotCount};

    // Everything below is used on `queue` only.
    std::unique_ptr<H264Encoder> encoder;
    std::vector<std::uint8_t> parameterSets;
    I420FramePool pictures{1280, 720, 2};
    std::deque<ReplayFrame> ring;
    // The sum of the sample sizes in the ring; add and clearRing must change both together.
    std::size_t bytes = 0;
    // Renewed by reset but not by suspend, so a save under way when the program stops still
    // reports its clip.
    Uuid generation = Uuid::random();
    std::optional<Request> request;
    bool enabled = false;
    ReplayStatus status;
    StatusCallback onStatus;

    template <typename F>
    void onQueue(Executor& executor, F work) {
        WeakOwner<State>(weak_from_this()).post(executor, std::move(work));
    }

    void report() {
        if (onStatus) onStatus(status);
    }

    // Drops the pending request but keeps the ring and the encoder, so a later capture can still
    // use the buffered frames.
    void fail(std::string message) {
        request.reset();
        status.capturing = false;
        status.error = std::move(message);
        report();
    }

    // The encoder goes with the frames, so the next frame taken starts a new one and fetches its
    // parameter sets again.
    void clearRing() {
        encoder.reset();
        ring.clear();
        bytes = 0;
    }

    void reset(bool enable) {
        generation = Uuid::random();
        enabled = enable;
        clearRing();
        request.reset();
        status = ReplayStatus{};
        report();
    }

    // Leaves the saving flag and the clip fields alone, since an export already started carries
    // on.
    void suspend() {
        enabled = false;
        clearRing();
        if (request) {
            status.error =
                "Program stopped before replay capture finished. Previously saved clips are kept.";
        }
        request.reset();
        status.capturing = false;
        status.bufferedSeconds = 0;
        report();
    }

    // Encodes one taken frame; its slot goes back on every path.
    void encode(const FrameRef& frame, std::int64_t tick) {
        // Declared ahead of the first return, so a disabled buffer or a failed encoder also frees
        // the slot. A slot kept back would lower the number of frames append can take.
        struct SlotBack {
            std::counting_semaphore<slotCount>& slots;
            ~SlotBack() { slots.release(); }
        } slotBack{slots};
        if (!enabled) return;
        if (!encoder && !startEncoder()) return;
        std::vector<EncodedVideoPacket> packets;
        try {
            packets = encoder->encode(*I420Frame::fromBGRA(*frame, pictures), tick);
        } catch (const std::exception&) {
            fail(fmt::format("Replay encoder could not accept video ({}).", refused));
            return;
        }
        // Anything but one filled packet would break the match between ticks and samples.
        if (packets.size() != 1 || packets.front().data.empty()) {
            fail(fmt::format("Replay video encoding failed ({}).", 0));
            return;
        }
        add(ReplayFrame{
            std::make_shared<const std::vector<std::uint8_t>>(std::move(packets.front().data)),
            tick});
    }

    bool startEncoder() {
        try {
            encoder = std::make_unique<H264Encoder>(ringSettings());
            parameterSets = encoder->parameterSets();
            return true;
        } catch (const std::exception&) {
            // fail reports first, and a second report follows once the buffered time is zero.
            // Capturing is then off until reset turns it on again, so later frames do not retry
            // the encoder.
            fail(fmt::format("Replay encoder unavailable ({}). Live program is unaffected.",
                             refused));
            status.bufferedSeconds = 0;
            enabled = false;
            report();
            return false;
        }
    }

    void add(ReplayFrame frame) {
        const std::int64_t tick = frame.tick;
        bytes += frame.sample->size();
        ring.push_back(std::move(frame));
        // Trims from the oldest end until all three limits hold. With a newest tick of 430, a
        // frame at tick 100 stays, since the span is 330, and one at 99 goes. A single sample
        // above the byte limit empties the ring, hence the empty checks here and below.
        while (!ring.empty() &&
               (ring.size() > maximumFrames || tick - ring.front().tick > maximumSpanTicks ||
                bytes > maximumBytes)) {
            // The size has to be read before the frame is popped.
            bytes -= ring.front().sample->size();
            ring.pop_front();
        }
        // Both ends count: ticks 0 to 29 span 30 frames, which is 1.0 second.
        status.bufferedSeconds = ring.empty()
                                     ? 0
                                     : std::min(double(tick - ring.front().tick + 1) / 30.0,
                                                ReplayStatus::maximumBufferedSeconds);
        // At or past the end, because the end tick itself may have been dropped. The capture then
        // ends with the missed-frames error at once instead of running into the timeout.
        if (request && tick >= request->window.end) {
            completeCapture();
        } else if (tick % reportEveryTicks == 0) {
            report();
        }
    }

    void capture(std::int64_t tick, const std::filesystem::path& folder, ReplayOptions options) {
        if (!enabled || !status.canCapture(options)) return;
        const ReplayOptions::Window window = options.window(tick);
        // The window must begin inside the ring: with a start of 200, an oldest tick of 201 is
        // refused, as that frame cannot come back. The window's end may still lie ahead.
        if (ring.empty() || ring.front().tick > window.start) {
            fail("Replay is still warming up. Try Capture again in a moment.");
            return;
        }
        const Uuid id = Uuid::random();
        request = Request{id, window, folder, options};
        status.capturing = true;
        status.error.reset();
        report();
        WeakOwner<State> owner(weak_from_this());
        // The timer is not cancelled when the capture ends. It compares ids instead, so an old
        // timer finds no request, or a newer one, and does nothing.
        queue->postAfter(std::chrono::duration_cast<Nanoseconds>(requestTimeout), [owner, id] {
            auto state = owner.lock();
            if (!state || !state->request || state->request->id != id) return;
            state->fail(
                "Replay capture timed out. Live program continues; try again when video is "
                "stable.");
        });
    }

    void completeCapture() {
        const Request finished = std::move(*request);
        // Cleared before the check, so the next frame added does not complete the same request
        // again.
        request.reset();
        status.capturing = false;
        std::vector<ReplayFrame> frames;
        for (const ReplayFrame& frame : ring) {
            if (frame.tick >= finished.window.start && frame.tick <= finished.window.end) {
                // The copy shares the encoded sample, so the ring may drop the frame while the
                // export still reads it.
                frames.push_back(frame);
            }
        }
        if (!complete(frames, finished.window)) {
            fail(fmt::format(
                "Replay missed video frames. Wait {} seconds with a stable program, then capture "
                "again.",
                static_cast<int>(finished.options.beforeSeconds())));
            return;
        }
        status.saving = true;
        report();
        // The lambda carries its own frames, request, parameter sets and generation, because the
        // capture queue may change the state's copies meanwhile. From the state the export reads
        // just the constant deadlines.
        onQueue(*exports, [frames = std::move(frames), finished, parameters = parameterSets,
                           started = generation](State& state) {
            // A thrown error becomes a value here, so success and failure travel back to the
            // capture queue the same way.
            auto saved = Outcome<std::filesystem::path>::of([&] {
                return ReplayMovie::save(frames, parameters, finished.window.start, finished.folder,
                                         finished.options, state.deadlines);
            });
            state.onQueue(*state.queue,
                          [saved = std::move(saved), finished, started](State& state) {
                              state.saved(saved, finished.options, started);
                          });
        });
    }

    // A failed save sets the error and leaves the previous clip's fields as they were.
    void saved(const Outcome<std::filesystem::path>& movie, ReplayOptions options,
               const Uuid& started) {
        if (started != generation) return;
        status.saving = false;
        if (movie.ok()) {
            status.clipURL = movie.value();
            status.error.reset();
            status.capturedOptions = options;
            status.clipDuration = options.playbackSeconds();
        } else {
            status.error =
                "Replay could not be saved: " + messageOf(movie.error(), "unknown error");
        }
        report();
    }
};

// Two queues, so that writing a movie does not hold up the encoding of new frames.
ReplayBuffer::ReplayBuffer()
    : ReplayBuffer(std::make_shared<SerialQueue>(captureQueueLabel),
                   std::make_shared<SerialQueue>(exportQueueLabel)) {}

ReplayBuffer::ReplayBuffer(std::shared_ptr<Executor> captureQueue,
                           std::shared_ptr<Executor> exportQueue, ReplayMovie::Deadlines deadlines)
    : state_(std::make_shared<State>(std::move(captureQueue), std::move(exportQueue), deadlines)) {}

ReplayBuffer::~ReplayBuffer() = default;

void ReplayBuffer::setOnStatus(StatusCallback callback) {
    state_->onQueue(*state_->queue,
                    [callback = std::move(callback)](State& state) { state.onStatus = callback; });
}

void ReplayBuffer::reset(bool enabled) {
    state_->onQueue(*state_->queue, [enabled](State& state) { state.reset(enabled); });
}

void ReplayBuffer::suspend() {
    state_->onQueue(*state_->queue, [](State& state) { state.suspend(); });
}

void ReplayBuffer::append(FrameRef frame, std::int64_t tick) {
    // The null check comes first, so an empty frame takes no slot. A frame that passes owes its
    // slot to encode, which releases it.
    if (!frame || !state_->slots.try_acquire()) return;
    state_->onQueue(*state_->queue,
                    [frame = std::move(frame), tick](State& state) { state.encode(frame, tick); });
}

void ReplayBuffer::capture(std::int64_t tick, const std::filesystem::path& folder,
                           ReplayOptions options) {
    state_->onQueue(*state_->queue, [tick, folder, options](State& state) {
        state.capture(tick, folder, options);
    });
}

}  // namespace quelvo
