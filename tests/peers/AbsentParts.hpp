#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/AbsentParts.hpp"
#include "media/QuelvoFormat.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "platform/CapturePlatform.hpp"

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

using quelvo::IdleReplayBuffer;
using quelvo::NoClips;
using quelvo::NoImports;
using quelvo::NoLocalCameras;

// For runs that look at the picture, not at what is sent.
class IdlePublisher final : public ProgramPublishing {
  public:
    void stop() override {}
    void submit(ProgramPacket) override {}
    bool active() const override { return false; }
};

}  // namespace quelvo::peers
