#include "model/InputSettings.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace quelvo {
namespace {

constexpr const char* commentaryRole = "commentary";
constexpr const char* ambientRole = "ambient";
constexpr std::size_t commentaryPosition = 2;
constexpr std::size_t ambientPosition = 3;
constexpr std::size_t selectionSize = 8;

// Where each camera slot's device id stands in an input selection; its mode follows it.
std::size_t cameraPosition(CameraSlot slot) {
    constexpr std::array<std::size_t, 3> positions{0, 4, 6};
    return positions[CameraSlots::index(slot)];
}

std::int64_t clampedDelay(std::int64_t milliseconds) {
    return std::clamp<std::int64_t>(milliseconds, 0, InputSettings::maximumDelayMS);
}

}  // namespace

InputSettings::InputSettings(EngineControl& engine, DefaultsStore& defaults,
                             DeviceCatalogue& devices, const ProgramControl& program)
    : engine_(engine), defaults_(defaults), devices_(devices), program_(program) {}

void InputSettings::setVideoID(std::string id) {
    videoID_.assign(std::move(id));
    restoreDelays();
}

void InputSettings::setVideoMode(VideoInputMode mode) {
    videoMode_.assign(mode);
    restoreDelays();
}

void InputSettings::setSecondaryVideoID(std::string id) {
    secondaryVideoID_.assign(std::move(id));
    cameraChoiceChanged();
}

void InputSettings::setSecondaryVideoMode(VideoInputMode mode) {
    secondaryVideoMode_.assign(mode);
    cameraChoiceChanged();
}

void InputSettings::setThirdVideoID(std::string id) {
    thirdVideoID_.assign(std::move(id));
    cameraChoiceChanged();
}

void InputSettings::setThirdVideoMode(VideoInputMode mode) {
    thirdVideoMode_.assign(mode);
    cameraChoiceChanged();
}

// Another inset camera may no longer be the one the operator put on the picture.
void InputSettings::cameraChoiceChanged() {
    setPipVisibility(false);
}

void InputSettings::setPipCamera(CameraSlot slot) {
    pipCamera_.assign(slot);
    updatePiP();
}

void InputSettings::setPipVisibility(bool visible) {
    pipVisible_.assign(visible);
    updatePiP();
}

void InputSettings::setPipCorner(PiPCorner corner) {
    pipCorner_.assign(corner);
    updatePiP();
}

void InputSettings::setAudioID(std::string id) {
    audioID_.assign(std::move(id));
    restoreDelays();
}

// A newly chosen crowd microphone starts muted, so it never reaches the air unheard.
void InputSettings::setAmbientID(std::string id) {
    ambientID_.assign(std::move(id));
    setAmbientMuted(true);
    restoreDelays();
}

void InputSettings::setGain(double decibels) {
    gain_.assign(decibels);
    updateAudio();
}

void InputSettings::setMuted(bool muted) {
    muted_.assign(muted);
    updateAudio();
}

void InputSettings::setTestTone(bool on) {
    testTone_.assign(on);
    updateAudio();
}

void InputSettings::setDelayMS(std::int64_t milliseconds) {
    delayMS_.assign(milliseconds);
    updateAudio();
    storeDelay(commentaryRole, audioID_.get(), milliseconds);
}

void InputSettings::setAmbientGain(double decibels) {
    ambientGain_.assign(decibels);
    updateAudio();
}

void InputSettings::setAmbientMuted(bool muted) {
    ambientMuted_.assign(muted);
    updateAudio();
}

void InputSettings::setAmbientDelayMS(std::int64_t milliseconds) {
    ambientDelayMS_.assign(milliseconds);
    updateAudio();
    storeDelay(ambientRole, ambientID_.get(), milliseconds);
}

void InputSettings::storeDelay(const std::string& role, const std::string& input,
                               std::int64_t value) {
    if (restoringDelays_ || input.empty()) return;
    defaults_.setInteger(delayKey(role, input), value);
}

void InputSettings::setPiPVisible(bool visible) {
    if (!visible) {
        setPipVisibility(false);
        return;
    }
    if (program_.busy().get()) return;
    const auto camera = availablePiPCamera();
    if (!camera) return;
    setPipCamera(*camera);
    setPipVisibility(true);
}

void InputSettings::refreshDevices() {
    devices_.retainLocalCameras({videoID_.get(), secondaryVideoID_.get(), thirdVideoID_.get()});
    std::vector<CaptureDevice> cameras = devices_.videoDevices();
    for (CaptureDevice& camera : devices_.localCameras()) cameras.push_back(std::move(camera));
    videos_.assign(std::move(cameras));
    audios_.assign(devices_.audioDevices());
}

void InputSettings::restoreDelays() {
    restoringDelays_ = true;
    const auto commentary = defaults_.integerValue(delayKey(commentaryRole, audioID_.get()));
    setDelayMS(clampedDelay(commentary.value_or(defaultCommentaryDelay())));
    const auto ambient = defaults_.integerValue(delayKey(ambientRole, ambientID_.get()));
    setAmbientDelayMS(clampedDelay(ambient.value_or(0)));
    restoringDelays_ = false;
}

// This capture card with this sound card is known to deliver its picture 200 ms late.
std::int64_t InputSettings::defaultCommentaryDelay() const {
    const std::string camera = deviceName(videos_.get(), videoID_.get());
    const std::string microphone = deviceName(audios_.get(), audioID_.get());
    const bool latePicture = camera.find("UltraStudio Recorder 3G") != std::string::npos;
    return latePicture && microphone == "USB Audio CODEC" ? 200 : 0;
}

void InputSettings::updatePiP() {
    engine_.setPictureInPicture(PictureInPicture{pipVisible_.get(), pipCorner_.get()},
                                pipCamera_.get());
}

void InputSettings::updateAudio() {
    engine_.setAudio(float(gain_.get()), muted_.get(), testTone_.get(), delayMS_.get());
    engine_.setAmbient(float(ambientGain_.get()), ambientMuted_.get(), ambientDelayMS_.get());
}

std::vector<std::string> InputSettings::inputSelection() const {
    return selectionOf(programInputs());
}

std::vector<std::string> InputSettings::selectionOf(const ProgramInputs& inputs) {
    return {inputs.video,          std::string(rawValue(inputs.videoMode)),
            inputs.audio,          inputs.ambient,
            inputs.secondaryVideo, std::string(rawValue(inputs.secondaryMode)),
            inputs.thirdVideo,     std::string(rawValue(inputs.thirdMode))};
}

std::optional<std::string> InputSettings::appliedCameraID(CameraSlot slot) const {
    if (appliedInputs_.size() != selectionSize) return std::nullopt;
    return appliedInputs_[cameraPosition(slot)];
}

ProgramInputs InputSettings::programInputs() const {
    return {videoID_.get(),      audioID_.get(),          videoMode_.get(),
            ambientID_.get(),    secondaryVideoID_.get(), secondaryVideoMode_.get(),
            thirdVideoID_.get(), thirdVideoMode_.get()};
}

std::string InputSettings::delayKey(const std::string& role, const std::string& input) const {
    return "audioDelay.v1." + role + "." + videoID_.get() + "." +
           std::string(rawValue(videoMode_.get())) + "." + input;
}

const std::string& InputSettings::cameraID(CameraSlot slot) const {
    switch (slot) {
        case CameraSlot::one:
            return videoID_.get();
        case CameraSlot::two:
            return secondaryVideoID_.get();
        case CameraSlot::three:
            return thirdVideoID_.get();
    }
    return videoID_.get();
}

VideoInputMode InputSettings::cameraMode(CameraSlot slot) const {
    switch (slot) {
        case CameraSlot::one:
            return videoMode_.get();
        case CameraSlot::two:
            return secondaryVideoMode_.get();
        case CameraSlot::three:
            return thirdVideoMode_.get();
    }
    return videoMode_.get();
}

bool InputSettings::appliedEntryEquals(std::size_t position, const std::string& id) const {
    return appliedInputs_.size() == selectionSize && appliedInputs_[position] == id;
}

bool InputSettings::cameraApplied(CameraSlot slot) const {
    const std::size_t position = cameraPosition(slot);
    return program_.status()->running && appliedEntryEquals(position, cameraID(slot)) &&
           appliedInputs_[position + 1] == rawValue(cameraMode(slot));
}

bool InputSettings::signalHealthy(CameraSlot slot) const {
    return program_.status()->signal(slot).healthy;
}

bool InputSettings::canCutCamera(CameraSlot slot) const {
    const auto& replay = program_.status()->replay;
    if (!cameraApplied(slot) || program_.busy().get() || replay.playing || replay.preparing) {
        return false;
    }
    // Slot one without a device shows the test slate, which is always there to cut to.
    return signalHealthy(slot) || (slot == CameraSlot::one && videoID_->empty());
}

bool InputSettings::pipHealthy() const {
    return signalHealthy(pipCamera_.get());
}

bool InputSettings::pipInputsApplied() const {
    return cameraApplied(pipCamera_.get()) && !cameraID(pipCamera_.get()).empty();
}

std::optional<CameraSlot> InputSettings::availablePiPCamera() const {
    std::set<CameraSlot> ready;
    for (CameraSlot slot : CameraSlots::allCases) {
        if (!cameraID(slot).empty() && cameraApplied(slot) && signalHealthy(slot)) {
            ready.insert(slot);
        }
    }
    return CameraSlots::insetCandidate(pipCamera_.get(), program_.status()->activeCamera, ready);
}

bool InputSettings::pipReadyForChecks() const {
    if (!pipVisible_.get() || program_.status()->activeCamera == pipCamera_.get()) return true;
    return pipInputsApplied() && pipHealthy();
}

bool InputSettings::inputsReady() const {
    const EngineStatus& status = program_.status().get();
    return status.running && status.cameraHealthy && status.audioHealthy &&
           inputSelection() == appliedInputs_ && pipReadyForChecks();
}

bool InputSettings::audioInputReady() const {
    const EngineStatus& status = program_.status().get();
    return status.running && status.audioHealthy && !audioID_->empty() &&
           appliedEntryEquals(commentaryPosition, audioID_.get());
}

bool InputSettings::ambientInputReady() const {
    const EngineStatus& status = program_.status().get();
    return status.running && status.ambientHealthy && !ambientID_->empty() &&
           appliedEntryEquals(ambientPosition, ambientID_.get());
}

bool InputSettings::canToggleMixingMute() const {
    return program_.status()->running && appliedInputs_.size() == selectionSize &&
           !appliedInputs_[commentaryPosition].empty();
}

bool InputSettings::canToggleAmbientMute() const {
    return program_.status()->running && appliedInputs_.size() == selectionSize &&
           !appliedInputs_[ambientPosition].empty();
}

InputApplicationState InputSettings::inputApplication() const {
    const EngineStatus& status = program_.status().get();
    bool healthy = ambientID_->empty() || status.ambientHealthy;
    for (CameraSlot slot : CameraSlots::allCases) {
        if (!cameraID(slot).empty() && !signalHealthy(slot)) healthy = false;
    }
    if (!audioID_->empty() && !status.audioHealthy) healthy = false;
    return {inputSelection(), appliedInputs_, status.running, program_.applyingInputs().get(),
            healthy};
}

std::string InputSettings::commentaryNote() const {
    const std::string& audio = program_.status()->audio;
    if (!audioID_->empty() && muted_.get()) {
        return "Commentary is muted in the program mix.\n" + audio;
    }
    if (!audioID_->empty()) {
        return audio +
               "\nReceiving audio data does not confirm audible speech. Check the meter and "
               "listen to the program.";
    }
    if (testTone_.get()) return "Test tone replaces silence; no microphone is selected.";
    return "No commentary input selected.";
}

}  // namespace quelvo
