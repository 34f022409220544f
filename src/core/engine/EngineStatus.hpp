#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/CameraSignal.hpp"
#include "engine/CameraSlot.hpp"
#include "engine/RenderTiming.hpp"
#include "engine/ScoreboardRenderTrace.hpp"
#include "media/AudioLevel.hpp"
#include "replays/ClipPlayoutStatus.hpp"
#include "replays/ReplayStatus.hpp"

namespace quelvo {

// The engine's status snapshot. Changed only on the media executor; everyone else holds a copy.
struct EngineStatus {
    bool running = false;
    bool pregame = false;
    std::optional<std::string> highlightTitle;
    std::optional<std::string> highlightIssue;
    std::string camera = "Not started";
    std::string cameraFormat;
    std::string audio = "Not started";
    bool cameraHealthy = false;
    std::string secondaryCamera = "Off";
    bool secondaryHealthy = false;
    std::string secondaryFormat;
    bool pipOnAir = false;
    bool audioHealthy = false;
    AudioLevel level;
    std::string ambient = "No input selected";
    bool ambientHealthy = false;
    AudioLevel ambientLevel;
    AudioLevel mixLevel;
    double elapsed = 0;
    double recordingSeconds = 0;
    bool recording = false;
    bool finalizing = false;
    std::optional<std::filesystem::path> recordingDirectory;
    std::optional<std::string> lastError;
    // What ended the last recording when it failed, or what it lost when it went on after a
    // loss; none again once the next one starts.
    std::optional<std::string> recordingFailure;
    std::int64_t droppedFrames = 0;
    std::int64_t droppedAudioBuffers = 0;
    std::int64_t recoveredTicks = 0;
    RenderTiming renderTiming;
    std::optional<ScoreboardRenderTrace> scoreboardRendered;
    std::optional<ScoreboardRenderTrace> scoreboardComposited;
    bool scoreboardInProgram = false;
    bool audioConfigured = false;
    bool ambientConfigured = false;
    ReplayStatus replay;
    ClipPlayoutStatus clips;
    CameraSlot activeCamera = CameraSlot::one;
    // Slots one, two and three, indexed by CameraSlot.
    std::array<CameraSignal, 3> cameras{};

    CameraSignal& signal(CameraSlot slot) { return cameras[CameraSlots::index(slot)]; }
    // The flat fields of the camera on air and of slot two as their signals read now; between
    // ticks they may also say what the program is doing to them ("Connecting…", "Stopped").
    void mirrorCameras();
    const CameraSignal& signal(CameraSlot slot) const { return cameras[CameraSlots::index(slot)]; }
};

}  // namespace quelvo
