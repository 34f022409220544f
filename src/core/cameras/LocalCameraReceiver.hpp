#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cameras/LocalCameraEndpoint.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// Receives one phone camera's video from the moment it is made, reconnecting by itself.
// Callbacks come from the receiver's own threads; after `stop` one already on its way may
// still arrive, so the caller drops what belongs to an older generation.
class LocalCameraReceiver {
  public:
    using FrameCallback = std::function<void(FrameRef frame, double hostSeconds)>;
    using StatusCallback = std::function<void(bool ok, std::string message)>;
    using Factory = std::function<std::unique_ptr<LocalCameraReceiver>(
        const LocalCameraEndpoint&, FrameCallback, StatusCallback)>;

    virtual ~LocalCameraReceiver() = default;
    // Returns at once; no frame is delivered once the receiver has seen the flag.
    virtual void stop() = 0;
};

}  // namespace quelvo
