#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/LocalCameraConnector.hpp"
#include "media/QuelvoFormat.hpp"
#include "model/CapturePermission.hpp"
#include "model/WebPregameSource.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"

namespace quelvo {

// What the application runs with until the parts they stand for are built: each does nothing
// and reports nothing, so the program runs without them.

class NoPairedCameras final : public LocalCameraConnector {
  public:
    std::unique_ptr<LocalCameraLink> connect(const std::string&, LocalCameraFrameHandler,
                                             LocalCameraStatusHandler) override {
        return nullptr;
    }
};

class NoReplayBuffer final : public ReplayCapture {
  public:
    void setOnStatus(StatusCallback) override {}
    void reset(bool) override {}
    void suspend() override {}
    void append(FrameRef, std::int64_t) override {}
    void capture(std::int64_t, const std::filesystem::path&, ReplayOptions) override {}
};

class NoClipImports final : public ReplayImport, public BroadcastClipPreparer {
  public:
    void prepare(const std::filesystem::path&, const std::filesystem::path&, bool,
                 ReplayImport::Completion) override {}
    void prepare(const std::filesystem::path&, const std::filesystem::path&,
                 BroadcastClipPreparer::Completion) override {}
};

class NoClipPlayout final : public ClipPlayout {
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

// No web page is ever loaded; the built-in break slate is the waiting screen.
class NoWebPages final : public WebPregameSource {
  public:
    void load(const std::string&) override {}
    void stop() override {}
    void previewDefault(BreakMessage, BreakScreenDetails) override {}
    const Published<bool>& ready() const override { return ready_; }
    const Published<bool>& loading() const override { return loading_; }
    std::shared_ptr<ProgramFrameStore> frames() override { return nullptr; }

  private:
    Published<bool> ready_{false};
    Published<bool> loading_{false};
};

// Linux asks no per-program consent for capture; a device that cannot be opened reports itself.
class OpenCapturePermission final : public CapturePermission {
  public:
    Task<bool> authorize(CaptureMediaType) override { co_return true; }
};

}  // namespace quelvo
