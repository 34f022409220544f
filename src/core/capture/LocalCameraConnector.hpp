#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/CapturedVideoFrame.hpp"

namespace quelvo {

// A running receiver of a paired phone camera; it reconnects by itself until stopped.
class LocalCameraLink {
  public:
    virtual ~LocalCameraLink() = default;
    virtual void stop() = 0;
};

using LocalCameraFrameHandler = std::function<void(CapturedVideoFrame frame, double arrival)>;
using LocalCameraStatusHandler = std::function<void(bool ok, std::string message)>;

// Looks a "lan:" identifier up among the registered phone cameras and starts its receiver.
// Handlers are called on the receiver's own threads.
class LocalCameraConnector {
  public:
    virtual ~LocalCameraConnector() = default;
    // None when no camera is registered under exactly this identifier.
    virtual std::unique_ptr<LocalCameraLink> connect(const std::string& id,
                                                     LocalCameraFrameHandler onFrame,
                                                     LocalCameraStatusHandler onStatus) = 0;
};

}  // namespace quelvo
