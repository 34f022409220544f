#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/Uuid.hpp"
#include "engine/EngineContext.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"
#include "replays/ReplayPlayback.hpp"

namespace quelvo {

// Instant replays on air: capture from the rolling buffer, playback in place of the live
// picture, return to live, reset and import. Used only on the media executor; results of
// preparation and import carry the revision they started with and are dropped when it changed.
class ReplayControl {
  public:
    struct Parts {
        ReplayCapture& buffer;
        std::function<std::shared_ptr<ReplayPlayback>()> makePlayback;
        std::shared_ptr<ReplayImport> importer;
        // The session folder of the current game; throws with the file system's text.
        std::function<std::filesystem::path(const std::filesystem::path& root)> sessionFolder;
        // A visual clip plays or prepares.
        std::function<bool()> visualClipBusy;
    };

    static constexpr const char* fellBehindMessage =
        "Replay fell behind — returned to live. The broadcast continues.";
    static constexpr const char* renderFailedMessage = "Replay render failed — returned to live.";
    static constexpr const char* busyDropMessage =
        "Wait for the current capture, import or replay to finish before dropping a clip.";

    ReplayControl(EngineContext context, Parts parts);

    // At program start: the buffer's reports reach the status, and it starts a new generation.
    void begin();
    // At program stop: back to live and the buffer emptied.
    void end();

    void capture(const std::filesystem::path& root, ReplayOptions options);
    void play();
    void returnToLive();
    void reset();
    void importClip(const std::filesystem::path& source, const std::filesystem::path& root);
    // A new game: the clip, a running import's result and the buffer are forgotten.
    void forgetAll(bool running);

    // Ends the replay on air without forgetting the clip; no report.
    void returnToLiveOnQueue();
    // The replay picture of tick `tick`, if one is on air.
    FrameRef step(std::int64_t tick);

    // A replay plays or prepares.
    bool onAir() const;
    // The buffer captures or saves, or a replay prepares.
    bool blocksWaitingScreen() const;

  private:
    void bridge(const ReplayStatus& buffer);
    void prepared(const Uuid& revision, const std::shared_ptr<ReplayPlayback>& player,
                  const std::exception_ptr& error);
    void imported(const Uuid& revision, std::exception_ptr error, ReplayImport::Prepared result);
    void forgetClip();
    bool bufferBusy() const;

    EngineContext context_;
    Parts parts_;
    std::shared_ptr<ReplayPlayback> playback_;
    std::optional<std::int64_t> startTick_;
    Uuid revision_ = Uuid::random();
    Uuid importRevision_ = Uuid::random();
    std::optional<std::filesystem::path> lastCapturedClip_;
};

}  // namespace quelvo
