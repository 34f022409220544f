#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/CapturePlatform.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// Audio inputs as sound-server sources (PulseAudio, or PipeWire serving its interface): the
// source name is the identifier, its description the name. Monitors of outputs are not
// inputs and are left out. Capture streams ask for the program's 48 kHz stereo float format,
// which the server converts to, with about 10 ms fragments so that blocks arrive well inside
// the program's staging delay.
class PulseAudioDirectory final : public AudioCaptureDirectory {
  public:
    // Connects to `server`, or when empty to the user's own server. Without a server the list
    // is empty and no device opens.
    explicit PulseAudioDirectory(const MonotonicClock& hostClock, const std::string& server = {});
    ~PulseAudioDirectory() override;
    PulseAudioDirectory(const PulseAudioDirectory&) = delete;
    PulseAudioDirectory& operator=(const PulseAudioDirectory&) = delete;

    bool connected() const;
    std::vector<CaptureDevice> devices() override;
    std::unique_ptr<AudioCaptureDevice> open(const std::string& id) override;
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) override;

    struct Connection;

  private:
    std::shared_ptr<Connection> connection_;
};

}  // namespace quelvo
