#pragma once

#include <chrono>
#include <memory>

#include "cameras/LocalCameraEndpoint.hpp"
#include "capture/LocalCameraConnector.hpp"

namespace quelvo {

// Receives one phone camera's video over encrypted SRT (caller mode) from the moment it is made,
// reconnecting by itself after every failure and stall, until stop(). Frames (NV12, H.264 or
// HEVC decoded) carry the host clock at arrival. Status texts always say "not healthy": the
// engine judges health by the frames. Both callbacks come from the receiver's own thread; after
// stop() no frame and no failure text is delivered, though a progress text that raced it may be.
class LocalCameraReceiver final : public LocalCameraLink {
  public:
    // Larger pictures are refused: the program is 1280x720 and the network is not trusted.
    static constexpr int maximumWidth = 1920;
    static constexpr int maximumHeight = 1920;
    static constexpr int maximumPixels = 1920 * 1080;
    static constexpr std::chrono::milliseconds stallLimit{8000};
    static constexpr std::chrono::milliseconds watchInterval{500};
    static constexpr std::chrono::milliseconds pause{2000};

    LocalCameraReceiver(LocalCameraEndpoint endpoint, LocalCameraFrameHandler frame,
                        LocalCameraStatusHandler status);
    // Stops; never waits for the receiving thread.
    ~LocalCameraReceiver() override;

    // Returns at once: the socket is closed from another thread, which ends a connect, a
    // receive or a probe in progress.
    void stop() override;
    // True once the receiving thread has ended (after stop()).
    bool finished() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
