#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include <sigc++/signal.h>

#include "cameras/LocalCameraApproval.hpp"
#include "cameras/LocalCameraRegistry.hpp"
#include "cameras/NearbyCameras.hpp"
#include "engine/CameraSlot.hpp"
#include "model/InputSettings.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The nearby cameras sheet's pairing of one chosen phone into one camera slot: the attempt,
// its six-digit code, the operator's check that both screens show it, and on success the
// registered camera selected for the slot. A cancelled attempt changes nothing and its late
// result is dropped.
class NearbyCameraPairing {
  public:
    using Camera = NearbyCameras::Camera;
    using Connect = std::function<Task<LocalCameraApproval::Approved>(
        const Camera& camera, LocalCameraApproval::Verification verification,
        std::stop_token stop)>;

    static constexpr const char* requesting = "Requesting camera access…";
    static constexpr const char* remembered = "Connecting to remembered camera…";
    static constexpr const char* checkPhone = "Check your phone for the approval prompt.";
    static constexpr const char* otherFailure =
        "Camera could not connect. Keep both apps open on the same Wi-Fi and try again.";

    // Pairs through LocalCameraApproval in `environment`, whose parts outlive every attempt.
    static Connect over(LocalCameraApproval::Environment environment);

    NearbyCameraPairing(Executor& main, InputSettings& inputs, LocalCameraRegistry& registry,
                        Connect connect);
    ~NearbyCameraPairing();
    NearbyCameraPairing(const NearbyCameraPairing&) = delete;
    NearbyCameraPairing& operator=(const NearbyCameraPairing&) = delete;

    const std::string& selected() const { return selected_; }
    CameraSlot slot() const { return slot_; }
    bool busy() const { return busy_; }
    const std::string& verification() const { return verification_; }
    const std::string& approvalMessage() const { return approvalMessage_; }
    // The code of a phone that is not trusted yet is shown and awaits the operator's check.
    bool awaitingCodeCheck() const { return static_cast<bool>(answer_); }

    void select(std::string id);
    void setSlot(CameraSlot slot);
    // Whether a listed camera is chosen and no attempt runs.
    bool canConnect(const std::vector<Camera>& cameras) const;
    void connect(const std::vector<Camera>& cameras);
    // The operator's answer to whether the phone shows the same code.
    void answerCodeCheck(bool same);
    // Ends a running attempt silently.
    void cancel();

    // After every change of what the getters give.
    sigc::signal<void()>& changed() { return changed_; }
    // The camera is paired and selected: the sheet closes.
    sigc::signal<void()>& paired() { return paired_; }

    // The operator's line for a failed attempt.
    static std::string failureText(const std::exception_ptr& error);

  private:
    void verify(std::string code, bool trusted, std::function<void(bool)> confirm);
    void finish(Outcome<LocalCameraApproval::Approved> outcome, CameraSlot slot);
    void place(const LocalCameraEndpoint& endpoint, CameraSlot slot);

    Executor& main_;
    InputSettings& inputs_;
    LocalCameraRegistry& registry_;
    Connect connect_;
    std::string selected_;
    CameraSlot slot_ = CameraSlot::two;
    bool busy_ = false;
    std::string verification_;
    std::string approvalMessage_;
    std::function<void(bool)> answer_;
    std::uint64_t attempt_ = 0;
    std::stop_source stop_;
    std::shared_ptr<NearbyCameraPairing*> alive_;
    sigc::signal<void()> changed_;
    sigc::signal<void()> paired_;
};

}  // namespace quelvo
