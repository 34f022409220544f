#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "capture/LocalCameraConnector.hpp"
#include "media/QuelvoFormat.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"

namespace quelvo {

// What the engine runs with in place of the parts still to come (phone cameras, clip imports and
// playout) or left out of a run (replays): each does nothing and reports nothing, so the program
// runs without them.

// No phone camera is paired.
class NoLocalCameras final : public LocalCameraConnector {
  public:
    std::unique_ptr<LocalCameraLink> connect(const std::string&, LocalCameraFrameHandler,
                                             LocalCameraStatusHandler) override {
        return nullptr;
    }
};

// A replay buffer that keeps nothing.
class IdleReplayBuffer final : public ReplayCapture {
  public:
    void setOnStatus(StatusCallback) override {}
    void reset(bool) override {}
    void suspend() override {}
    void append(FrameRef, std::int64_t) override {}
    void capture(std::int64_t, const std::filesystem::path&, ReplayOptions) override {}
};

// Imports that never finish.
class NoImports final : public ReplayImport, public BroadcastClipPreparer {
  public:
    void prepare(const std::filesystem::path&, const std::filesystem::path&, bool,
                 ReplayImport::Completion) override {}
    void prepare(const std::filesystem::path&, const std::filesystem::path&,
                 BroadcastClipPreparer::Completion) override {}
};

// No clip ever plays: no picture, silence.
class NoClips final : public ClipPlayout {
  public:
    void toggle(const BroadcastClip&, int) override {}
    void stopVisual() override {}
    void stopAudio() override {}
    void clearIssue() override {}
    Rendered render(std::int64_t) override {
        return {nullptr, std::vector<float>(std::size_t(QuelvoFormat::samplesPerTick), 0.0f)};
    }
    ClipPlayoutStatus status() const override { return {}; }
};

}  // namespace quelvo
