/*
 * Runs one pairing attempt at a time as a task on the main executor and turns its callbacks into
 * the state the sheet displays. connect() numbers the attempt and starts it, verify() records the
 * code and the pending question, answerCodeCheck() passes the operator's answer on, and finish()
 * stores the camera or the failure text. The attempt number and the alive_ token decide whether a
 * callback still counts, so cancel() and the destructor need not wait for the task to end.
 */
#include "model/NearbyCameraPairing.hpp"

#include <algorithm>
#include <utility>

#include "base/CodedError.hpp"
#include "cameras/CameraPairingError.hpp"

namespace quelvo {

NearbyCameraPairing::Connect NearbyCameraPairing::over(
    LocalCameraApproval::Environment environment) {
    // The environment is captured by value, so the returned function can be used after over() has
    // returned and for several attempts.
    return [environment](const Camera& camera, LocalCameraApproval::Verification verification,
                         std::stop_token stop) {
        return LocalCameraApproval::connect(environment, camera.id, camera.name, camera.host,
                                            camera.port, std::move(verification), stop);
    };
}

NearbyCameraPairing::NearbyCameraPairing(Executor& main, InputSettings& inputs,
                                         LocalCameraRegistry& registry, Connect connect)
    : main_(main),
      inputs_(inputs),
      registry_(registry),
      connect_(std::move(connect)),
      alive_(std::make_shared<NearbyCameraPairing*>(this)) {}

NearbyCameraPairing::~NearbyCameraPairing() {
    // The token goes first: request_stop() runs registered stop callbacks at once, and whatever
    // they deliver must already find no owner.
    alive_.reset();
    stop_.request_stop();
}

void NearbyCameraPairing::select(std::string id) {
    selected_ = std::move(id);
    changed_.emit();
}

void NearbyCameraPairing::setSlot(CameraSlot slot) {
    slot_ = slot;
    changed_.emit();
}

bool NearbyCameraPairing::canConnect(const std::vector<Camera>& cameras) const {
    return !busy_ && std::any_of(cameras.begin(), cameras.end(),
                                 [&](const Camera& camera) { return camera.id == selected_; });
}

void NearbyCameraPairing::connect(const std::vector<Camera>& cameras) {
    const auto chosen = std::find_if(cameras.begin(), cameras.end(),
                                     [&](const Camera& camera) { return camera.id == selected_; });
    // The list may have changed since the button was drawn, so the rule of canConnect() is applied
    // again to the list passed in.
    if (busy_ || chosen == cameras.end()) return;
    busy_ = true;
    verification_.clear();
    approvalMessage_ = requesting;
    // A stop source cannot be reset once stopped, so each attempt gets a new one.
    stop_ = std::stop_source();
    const std::uint64_t attempt = ++attempt_;
    // Whatever an older attempt, or the attempt of a sheet that has gone, still delivers is
    // dropped.
    auto current = [owner = std::weak_ptr(alive_), attempt]() -> NearbyCameraPairing* {
        // If attempt 3 is cancelled, attempt_ becomes 4, and a callback that still carries 3 gets
        // a null pointer here.
        const auto living = owner.lock();
        return living && (*living)->attempt_ == attempt ? *living : nullptr;
    };
    auto verification = [current](std::string code, bool trusted,
                                  std::function<void(bool)> confirm) {
        if (NearbyCameraPairing* self = current())
            self->verify(std::move(code), trusted, std::move(confirm));
    };
    // The slot is captured at the start, so a later setSlot() does not redirect the running
    // attempt.
    auto done = [current, slot = slot_](Outcome<LocalCameraApproval::Approved> outcome) mutable {
        if (NearbyCameraPairing* self = current()) self->finish(std::move(outcome), slot);
    };
    changed_.emit();
    spawn(main_, connect_(*chosen, std::move(verification), stop_.get_token()), std::move(done),
          stop_.get_token());
}

// For a trusted phone `confirm` is dropped uncalled and awaitingCodeCheck() stays false.
void NearbyCameraPairing::verify(std::string code, bool trusted,
                                 std::function<void(bool)> confirm) {
    verification_ = std::move(code);
    approvalMessage_ = trusted ? remembered : checkPhone;
    if (!trusted) answer_ = std::move(confirm);
    changed_.emit();
}

void NearbyCameraPairing::answerCodeCheck(bool same) {
    if (!answer_) return;
    // Taken out before anyone is told, so listeners see the question gone and a repeated answer
    // stops at the check above. The local copy also stays valid if the answer leads to code that
    // clears answer_.
    auto answer = std::exchange(answer_, nullptr);
    changed_.emit();
    answer(same);
}

void NearbyCameraPairing::cancel() {
    if (!busy_) return;
    // Raised before the stop is requested, so a result that the stop itself brings about is
    // already out of date.
    ++attempt_;
    answer_ = nullptr;
    stop_.request_stop();
    busy_ = false;
    changed_.emit();
}

void NearbyCameraPairing::finish(Outcome<LocalCameraApproval::Approved> outcome, CameraSlot slot) {
    busy_ = false;
    answer_ = nullptr;
    if (!outcome.ok()) {
        approvalMessage_ = failureText(outcome.error());
        changed_.emit();
        return;
    }
    // The camera is placed before any signal is emitted, so listeners find the slot already
    // filled.
    place(outcome.value().endpoint, slot);
    if (outcome.value().notRemembered) {
        // The camera works; the sheet stays open so that the operator reads why the phone
        // will ask again next time.
        approvalMessage_ = LocalCameraApproval::trustedListFull;
        changed_.emit();
        return;
    }
    changed_.emit();
    paired_.emit();
}

// Registered and selected before the refresh, which keeps only the selected phone cameras.
void NearbyCameraPairing::place(const LocalCameraEndpoint& endpoint, CameraSlot slot) {
    registry_.add(endpoint);
    // The camera is first taken out of whichever slots hold it, so it ends up in one slot only.
    // Moving it from slot one to slot two leaves slot one with an empty id; pairing it again into
    // its own slot clears and then sets the same id.
    if (inputs_.videoID().get() == endpoint.id) inputs_.setVideoID("");
    if (inputs_.secondaryVideoID().get() == endpoint.id) inputs_.setSecondaryVideoID("");
    if (inputs_.thirdVideoID().get() == endpoint.id) inputs_.setThirdVideoID("");
    switch (slot) {
        case CameraSlot::one:
            inputs_.setVideoID(endpoint.id);
            inputs_.setVideoMode(VideoInputMode::automatic);
            break;
        case CameraSlot::two:
            inputs_.setSecondaryVideoID(endpoint.id);
            inputs_.setSecondaryVideoMode(VideoInputMode::automatic);
            break;
        case CameraSlot::three:
            inputs_.setThirdVideoID(endpoint.id);
            inputs_.setThirdVideoMode(VideoInputMode::automatic);
            break;
    }
    inputs_.refreshDevices();
}

// Pairing errors with a code have their own text; everything else gets the general advice.
std::string NearbyCameraPairing::failureText(const std::exception_ptr& error) {
    if (const auto code = codeOf<CameraPairingError>(error)) return std::string(describe(*code));
    return otherFailure;
}

}  // namespace quelvo
