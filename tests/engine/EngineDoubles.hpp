/*
 * Declares the test doubles that take the place of the engine's capture, composer, publisher,
 * recorder, replay and clip components, plus a clock that can leap. The engine talks to them
 * through the usual interfaces, while the test reads their public containers and sets their public
 * fields to choose results or failures. Stopping and preparing are mostly kept as stored
 * completions, which the test can call later to hold the engine in between. The capture and
 * recorder logs are held by shared pointer, so they can outlive the doubles that write to them.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/MediaCapture.hpp"
#include "engine/ProgramRecording.hpp"
#include "graphics/ProgramComposer.hpp"
#include "media/FramePool.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "peers/ScriptedHighlightPlayback.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/HighlightPlayback.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"
#include "replays/ReplayPlayback.hpp"

namespace quelvo {

// Host time for the engine: the executor's virtual time plus a jump the test adds, so that a
// timer event can wake up to find the host clock far ahead (a stalled or suspended process).
class JumpingClock final : public MonotonicClock {
  public:
    explicit JumpingClock(const ManualExecutor& executor) : executor_(executor) {}
    Nanoseconds now() const override { return executor_.now() + jump_; }
    // Jumps add up and may be negative. They move this clock alone: the executor keeps its virtual
    // time, so no timer fires because of a jump.
    void jump(Nanoseconds by) { jump_ += by; }

  private:
    // Held by reference, so the executor must live longer than this clock.
    const ManualExecutor& executor_;
    Nanoseconds jump_{0};
};

// A capture slot the test drives: it records selections and delivers callbacks on demand.
class FakeCapture final : public MediaCapture {
  public:
    struct Selection {
        std::string video, audio;
        VideoInputMode mode;
        bool forceVideo;
    };
    struct Log {
        std::vector<std::string> events;  // "select <slot>", "stop <slot>" in call order
        // Whether each capture was destroyed on the media executor, in destruction order.
        std::vector<bool> destroyedOnMedia;
    };

    FakeCapture(Executor& media, std::string name, std::shared_ptr<Log> log)
        : media_(media), name_(std::move(name)), log_(std::move(log)) {}
    // Writes to the log while the capture dies, so a test can check afterwards which executor the
    // engine destroyed it on.
    ~FakeCapture() override { log_->destroyedOnMedia.push_back(media_.isCurrent()); }

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void select(const std::string& video, const std::string& audio, VideoInputMode mode,
                bool forceVideo) override;
    void stop(std::function<void()> completion) override;

    // Answers the oldest stop the engine is waiting for, on the media executor.
    void completeStop();

    // Public so that a test can play the device by calling onVideo, onAudio or onVideoFormat
    // itself.
    Callbacks callbacks_;
    std::vector<Selection> selections;
    std::deque<std::function<void()>> pendingStops;
    // Set to false to leave the engine waiting: stop() then just queues the completion until
    // completeStop() is called, once per stop.
    bool completeStopAtOnce = true;

  private:
    Executor& media_;
    std::string name_;
    std::shared_ptr<Log> log_;
};

class FakeReplayCapture final : public ReplayCapture {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void reset(bool enabled) override { resets.push_back(enabled); }
    void suspend() override { ++suspends; }
    void append(FrameRef, std::int64_t tick) override { appended.push_back(tick); }
    void capture(std::int64_t tick, const std::filesystem::path& folder,
                 ReplayOptions options) override {
        captures.push_back({tick, folder, options});
    }
    struct Capture {
        std::int64_t tick;
        std::filesystem::path folder;
        ReplayOptions options;
    };
    std::vector<Capture> captures;

    StatusCallback onStatus;
    std::vector<bool> resets;
    int suspends = 0;
    std::vector<std::int64_t> appended;
};

class FakePublisher final : public ProgramPublishing {
  public:
    void stop() override {
        ++stops;
        stopThread = std::this_thread::get_id();
    }
    void submit(ProgramPacket packet) override { packets.push_back(std::move(packet)); }
    bool active() const override { return publishing; }

    // Set by the test alone; stop() does not clear it.
    bool publishing = false;
    int stops = 0;
    std::thread::id stopThread;
    std::vector<ProgramPacket> packets;
};

// Hands out small pool frames and remembers what each one shows, as a label: "camera",
// "pregame", "replay", "banner over <label>", or one a test gave with `name`. Render
// operations throw the renderer's text on the chosen ticks.
class FakeComposer final : public ProgramComposer {
  public:
    struct Call {
        FrameRef camera;
        std::int64_t tick;
        bool testPattern;
        FrameRef secondary;
        PictureInPicture pip;
    };

    FrameRef render(const FrameRef& camera, std::int64_t tick, bool testPattern,
                    const FrameRef& secondary, const PictureInPicture& pip) override;
    FrameRef renderPregame(const FrameRef& source) override;
    FrameRef renderReplay(const FrameRef& replay) override;
    FrameRef renderBanner(const FrameRef& over) override;
    void update(const Scoreboard& scoreboard) override { scoreboards.push_back(scoreboard); }
    void update(ScoreboardPlacement placement) override { placements.push_back(placement); }
    void update(const BroadcastBanner& banner) override { banners.push_back(banner); }
    void setBreakMessage(BreakMessage message) override { breakMessages.push_back(message); }
    void setBreakDetails(const BreakScreenDetails& details) override {
        breakDetails.push_back(details);
    }

    FrameRef name(const std::string& label);
    std::string label(const FrameRef& frame) const;

    std::vector<Call> calls;
    std::vector<FrameRef> pregameSources;
    std::set<std::int64_t> failingTicks;
    std::set<std::int64_t> failingBannerTicks;
    // Unlike the tick sets, this fails each replay render until it is cleared.
    bool failReplay = false;
    // Tick of the latest render call, -1 before the first. A banner render has to follow render()
    // in the same tick for failingBannerTicks to match.
    std::int64_t currentTick = -1;
    // Program-size frames for tests that feed real encoders.
    std::int32_t frameWidth = 4;
    std::int32_t frameHeight = 4;
    std::vector<Scoreboard> scoreboards;
    std::vector<ScoreboardPlacement> placements;
    std::vector<BroadcastBanner> banners;
    std::vector<BreakMessage> breakMessages;
    std::vector<BreakScreenDetails> breakDetails;

  private:
    FrameRef make(const std::string& label);
    // Weak pointers let frames be freed as if they had no label, so the map itself keeps none
    // alive. Entries of dead frames stay until their address is used again.
    std::map<const ProgramFrame*, std::pair<std::weak_ptr<const ProgramFrame>, std::string>>
        labels_;
};

// What the recorders made by the fixture's factory saw, shared by all of them.
struct RecorderLog {
    std::vector<ProgramRecording::Settings> made;
    std::vector<std::int64_t> appended;
    // The picture of each appended tick.
    std::vector<I420FrameRef> pictures;
    // One entry per stop: no value for a normal end, the message when the recorder was stopped
    // with an error.
    std::vector<std::optional<std::string>> stops;
    std::set<std::int64_t> failingTicks;
    // When set, the fixture's factory throws this text before it adds to made, so a failed
    // creation leaves no entry there.
    std::optional<std::string> createError;
    std::optional<std::string> stopFailure;
    // When false, completions wait in pendingStops until answerStop(), which serves the oldest
    // first and does nothing if none waits.
    bool answerStopAtOnce = true;
    std::deque<ProgramRecording::StopCompletion> pendingStops;
    std::int64_t droppedVideoFrames = 0;

    void answerStop();
};

class FakeRecorder final : public ProgramRecording {
  public:
    // Recorders given the same log add to the same lists, so ticks from consecutive recordings
    // follow one another in appended.
    explicit FakeRecorder(std::shared_ptr<RecorderLog> log) : log_(std::move(log)) {}
    void append(const I420FrameRef& video, std::span<const float> audio,
                std::int64_t tick) override;
    std::int64_t droppedVideoFrames() const override { return log_->droppedVideoFrames; }
    std::int64_t droppedAudioBuffers() const override { return 0; }
    void stop(std::optional<QuelvoError> error, StopCompletion completion) override;

  private:
    std::shared_ptr<RecorderLog> log_;
};

// A replay or highlight player whose preparation the test answers and whose frames exist for
// times below `framesUntil`.
class FakeReplayPlayback final : public ReplayPlayback {
  public:
    // Stores the request without answering it. The preparation stays open until the test calls
    // completion, and a second prepare overwrites the first completion.
    void prepare(const std::filesystem::path& file, bool still, Completion completion) override {
        prepared = file;
        preparedStill = still;
        this->completion = std::move(completion);
    }
    FrameRef frame(double seconds) override;
    // From here on frame() returns null, and prepare() does not set stopped back.
    void stop() override { stopped = true; }

    std::filesystem::path prepared;
    bool preparedStill = false;
    Completion completion;
    bool stopped = false;
    // Exclusive limit in seconds: with 2.0, frame(1.9) gives the picture and frame(2.0) gives
    // null. The default is in effect no end.
    double framesUntil = 1e9;
    FrameRef picture = std::make_shared<ProgramFrame>(4, 4);
    std::vector<double> asked;
};

using FakeHighlightPlayback = peers::ScriptedHighlightPlayback;

class FakeReplayImport final : public ReplayImport {
  public:
    void prepare(const std::filesystem::path& source, const std::filesystem::path& folder, bool,
                 Completion completion) override {
        requests.push_back({source, folder});
        completions.push_back(std::move(completion));
    }
    // Same index, same request: completions[i] answers requests[i].
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> requests;
    std::vector<Completion> completions;
};

class FakeClipPreparer final : public BroadcastClipPreparer {
  public:
    void prepare(const std::filesystem::path& source, const std::filesystem::path& folder,
                 Completion completion) override {
        requests.push_back({source, folder});
        // Completes inside the call, before prepare() returns, and touches no file. For
        // /a/goal.mov and folder /f the clip points to /f/goal.mov.
        completion(nullptr, BroadcastClip{folder / source.filename(), "clip",
                                          BroadcastClip::Kind::video, 5});
    }
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> requests;
};

// A clip player whose status and per-tick output the test sets.
class FakeClipPlayout final : public ClipPlayout {
  public:
    void toggle(const BroadcastClip& clip, int slot) override {
        toggles.push_back({clip, slot});
        // A toggle only marks the slot as preparing, even when it is repeated. To show a clip as
        // playing, the test writes to state directly.
        if (clip.kind == BroadcastClip::Kind::audio) {
            state.preparingAudio = slot;
        } else {
            state.preparingVisual = slot;
        }
    }
    // Clears the visual side alone; an audio clip keeps its slot and its sound.
    void stopVisual() override {
        ++visualStops;
        state.visualSlot.reset();
        state.preparingVisual.reset();
        picture = nullptr;
    }
    void stopAudio() override {
        ++audioStops;
        state.audioSlot.reset();
        state.preparingAudio.reset();
        sound = 0;
    }
    void clearIssue() override { state.issue.reset(); }
    Rendered render(std::int64_t tick) override {
        rendered.push_back(tick);
        // A full tick of 3200 equal samples, so a mixed packet can be checked from a single value.
        return {picture, std::vector<float>(3200, sound)};
    }
    ClipPlayoutStatus status() const override { return state; }

    ClipPlayoutStatus state;
    FrameRef picture;
    float sound = 0;
    std::vector<std::pair<BroadcastClip, int>> toggles;
    std::vector<std::int64_t> rendered;
    int visualStops = 0;
    int audioStops = 0;
};

}  // namespace quelvo
