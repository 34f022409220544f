#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/LocalCameraConnector.hpp"
#include "media/QuelvoFormat.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "platform/CapturePlatform.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"

namespace quelvo::peers {

// Stand-ins for the parts a run leaves out, so that tests and benchmarks which assemble the
// whole engine only write the parts they look at.

// No devices of this kind are attached.
template <typename Device>
class NoDevices final : public CaptureDirectory<Device> {
  public:
    std::vector<CaptureDevice> devices() override { return {}; }
    std::unique_ptr<Device> open(const std::string&) override { return nullptr; }
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override { return nullptr; }
};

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

// For runs that look at the picture, not at what is sent.
class IdlePublisher final : public ProgramPublishing {
  public:
    void stop() override {}
    void submit(ProgramPacket) override {}
    bool active() const override { return false; }
};

}  // namespace quelvo::peers
