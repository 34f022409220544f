#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/CameraSlot.hpp"
#include "engine/EngineControl.hpp"
#include "engine/ProgramInputs.hpp"
#include "graphics/PiPCorner.hpp"
#include "media/VideoInputMode.hpp"
#include "model/DeviceCatalogue.hpp"
#include "model/InputApplicationState.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "platform/CaptureDevice.hpp"
#include "platform/DefaultsStore.hpp"

namespace quelvo {

// The operator's choice of inputs, picture-in-picture and audio mix, kept in step with the
// engine, with the audio delays remembered per slot-one camera, its mode and microphone.
// Every setter stores, notifies and then runs its own effect, on each assignment.
class InputSettings {
  public:
    static constexpr double defaultAmbientGain = -26.0206;
    static constexpr std::int64_t maximumDelayMS = 2000;

    InputSettings(EngineControl& engine, DefaultsStore& defaults, DeviceCatalogue& devices,
                  const ProgramControl& program);

    const Published<std::vector<CaptureDevice>>& videos() const { return videos_; }
    const Published<std::vector<CaptureDevice>>& audios() const { return audios_; }
    // What `connect` last handed to the engine, in the order of `inputSelection`.
    const std::vector<std::string>& appliedInputs() const { return appliedInputs_; }
    void noteApplied(std::vector<std::string> selection) { appliedInputs_ = std::move(selection); }
    // The engine runs none of the chosen inputs any more.
    void forgetApplied() { appliedInputs_.clear(); }

    const Published<std::string>& videoID() const { return videoID_; }
    const Published<VideoInputMode>& videoMode() const { return videoMode_; }
    const Published<std::string>& secondaryVideoID() const { return secondaryVideoID_; }
    const Published<VideoInputMode>& secondaryVideoMode() const { return secondaryVideoMode_; }
    const Published<std::string>& thirdVideoID() const { return thirdVideoID_; }
    const Published<VideoInputMode>& thirdVideoMode() const { return thirdVideoMode_; }
    const Published<CameraSlot>& pipCamera() const { return pipCamera_; }
    const Published<bool>& pipVisible() const { return pipVisible_; }
    const Published<PiPCorner>& pipCorner() const { return pipCorner_; }
    const Published<std::string>& audioID() const { return audioID_; }
    const Published<std::string>& ambientID() const { return ambientID_; }
    const Published<double>& gain() const { return gain_; }
    const Published<bool>& muted() const { return muted_; }
    const Published<bool>& testTone() const { return testTone_; }
    const Published<std::int64_t>& delayMS() const { return delayMS_; }
    const Published<double>& ambientGain() const { return ambientGain_; }
    const Published<bool>& ambientMuted() const { return ambientMuted_; }
    const Published<std::int64_t>& ambientDelayMS() const { return ambientDelayMS_; }

    void setVideoID(std::string id);
    void setVideoMode(VideoInputMode mode);
    void setSecondaryVideoID(std::string id);
    void setSecondaryVideoMode(VideoInputMode mode);
    void setThirdVideoID(std::string id);
    void setThirdVideoMode(VideoInputMode mode);
    void setPipCamera(CameraSlot slot);
    void setPipCorner(PiPCorner corner);
    void setAudioID(std::string id);
    void setAmbientID(std::string id);
    void setGain(double decibels);
    void setMuted(bool muted);
    void setTestTone(bool on);
    void setDelayMS(std::int64_t milliseconds);
    void setAmbientGain(double decibels);
    void setAmbientMuted(bool muted);
    void setAmbientDelayMS(std::int64_t milliseconds);

    // The operator's picture-in-picture button: showing needs a ready camera and no busy model.
    void setPiPVisible(bool visible);
    void refreshDevices();
    void restoreDelays();
    void updatePiP();
    void updateAudio();

    // Camera 1 id and mode, commentary, ambient, camera 2 id and mode, camera 3 id and mode.
    std::vector<std::string> inputSelection() const;
    static std::vector<std::string> selectionOf(const ProgramInputs& inputs);
    // The device `connect` last applied to the slot, when it applied all eight inputs.
    std::optional<std::string> appliedCameraID(CameraSlot slot) const;
    ProgramInputs programInputs() const;
    // The settings' own user-defaults key of a delay: the role, slot one's camera and mode,
    // and the microphone, joined by "." as they are.
    std::string delayKey(const std::string& role, const std::string& input) const;

    const std::string& cameraID(CameraSlot slot) const;
    VideoInputMode cameraMode(CameraSlot slot) const;
    bool cameraApplied(CameraSlot slot) const;
    bool canCutCamera(CameraSlot slot) const;
    bool pipHealthy() const;
    bool pipInputsApplied() const;
    std::optional<CameraSlot> availablePiPCamera() const;
    bool pipReadyForChecks() const;
    bool inputsReady() const;
    bool audioInputReady() const;
    bool ambientInputReady() const;
    bool canToggleMixingMute() const;
    bool canToggleAmbientMute() const;
    InputApplicationState inputApplication() const;
    std::string commentaryNote() const;

  private:
    // The inset's visibility as such; the operator's button goes through setPiPVisible.
    void setPipVisibility(bool visible);
    std::vector<std::string> appliedInputs_;

    void cameraChoiceChanged();
    void storeDelay(const std::string& role, const std::string& input, std::int64_t value);
    std::int64_t defaultCommentaryDelay() const;
    bool appliedEntryEquals(std::size_t position, const std::string& id) const;
    bool signalHealthy(CameraSlot slot) const;

    Published<std::vector<CaptureDevice>, InputSettings> audios_;
    Published<std::vector<CaptureDevice>, InputSettings> videos_;
    EngineControl& engine_;
    DefaultsStore& defaults_;
    DeviceCatalogue& devices_;
    const ProgramControl& program_;
    bool restoringDelays_ = false;

    Published<std::string, InputSettings> videoID_;
    Published<VideoInputMode, InputSettings> videoMode_{VideoInputMode::automatic};
    Published<std::string, InputSettings> secondaryVideoID_;
    Published<VideoInputMode, InputSettings> secondaryVideoMode_{VideoInputMode::automatic};
    Published<std::string, InputSettings> thirdVideoID_;
    Published<VideoInputMode, InputSettings> thirdVideoMode_{VideoInputMode::automatic};
    Published<CameraSlot, InputSettings> pipCamera_{CameraSlot::two};
    Published<bool, InputSettings> pipVisible_;
    Published<PiPCorner, InputSettings> pipCorner_{PiPCorner::topRight};
    Published<std::string, InputSettings> audioID_;
    Published<std::string, InputSettings> ambientID_;
    Published<double, InputSettings> gain_{0.0};
    Published<bool, InputSettings> muted_;
    Published<bool, InputSettings> testTone_;
    Published<std::int64_t, InputSettings> delayMS_{0};
    Published<double, InputSettings> ambientGain_{defaultAmbientGain};
    Published<bool, InputSettings> ambientMuted_{true};
    Published<std::int64_t, InputSettings> ambientDelayMS_{0};
};

}  // namespace quelvo
