/*
 * Stands in for the audio inputs and phone cameras of the capture platform, so that the test
 * decides when buffers, frames and statuses arrive. Opening a listed audio input gives a device
 * that registers itself with its directory when started, and a buffer delivered to the directory
 * goes straight to that device's handler. On the camera side, connecting stores the caller's
 * handlers together with a stop flag shared with the returned link. The test can therefore call
 * those handlers after the link has been stopped or destroyed, and still read the flag.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/LocalCameraConnector.hpp"
#include "platform/CapturePlatform.hpp"

namespace quelvo {

// Audio inputs whose buffers the test hands in, for the formats and times a sound server
// never produces.
class FakeAudioDirectory final : public AudioCaptureDirectory {
  public:
    std::vector<CaptureDevice> present = {{"mic-1", "Booth Mic"}};

    std::vector<CaptureDevice> devices() override { return present; }
    std::unique_ptr<AudioCaptureDevice> open(const std::string& id) override;
    // The handler is dropped, so a change to the list of inputs is not announced to the capture.
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override {
        return std::make_unique<DeviceWatch>();
    }

    // Delivers to the running device, from the calling thread.
    void deliver(CapturedAudioBuffer buffer, std::optional<double> time);
    bool hasRunningDevice() const { return running_ != nullptr; }

  private:
    class Device;
    // Not owned. Set when a device starts and cleared when that device is destroyed, so it names
    // the device started last, or is null.
    Device* running_ = nullptr;
};

class FakeAudioDirectory::Device final : public AudioCaptureDevice {
  public:
    Device(FakeAudioDirectory& directory, std::string name)
        : directory_(directory), name_(std::move(name)) {}
    ~Device() override {
        // A replacement may have started before the old device is destroyed. The pointer then
        // names the replacement and must be left alone.
        if (directory_.running_ == this) directory_.running_ = nullptr;
    }
    const std::string& name() const override { return name_; }
    bool running() const override { return started_; }
    bool start(AudioBufferHandler handler, InterruptionHandler) override {
        onBuffer = std::move(handler);
        started_ = true;
        directory_.running_ = this;
        return true;
    }
    AudioBufferHandler onBuffer;

  private:
    FakeAudioDirectory& directory_;
    std::string name_;
    bool started_ = false;
};

// Without a started device the buffer is dropped silently. The time is passed on as given, so a
// test can hand in NaN, infinity or no time.
inline void FakeAudioDirectory::deliver(CapturedAudioBuffer buffer, std::optional<double> time) {
    if (running_) running_->onBuffer(std::move(buffer), time);
}

inline std::unique_ptr<AudioCaptureDevice> FakeAudioDirectory::open(const std::string& id) {
    for (const auto& device : present) {
        if (device.id == id) return std::make_unique<Device>(*this, device.name);
    }
    return nullptr;
}

// The phone-camera registry and receivers: the test plays the receiver's threads.
class FakeLocalCameras final : public LocalCameraConnector {
  public:
    // What a receiver was given; it outlives the receiver, as a late callback can.
    struct Connection {
        LocalCameraFrameHandler onFrame;
        LocalCameraStatusHandler onStatus;
        std::shared_ptr<bool> stopped = std::make_shared<bool>(false);
    };

    std::vector<std::string> registered = {"lan:bleachers"};
    std::vector<Connection> connections;

    std::unique_ptr<LocalCameraLink> connect(const std::string& id, LocalCameraFrameHandler onFrame,
                                             LocalCameraStatusHandler onStatus) override {
        for (const auto& known : registered) {
            if (known != id) continue;
            // Growing the vector can move its elements, so a test that needs a connection across a
            // later connect should copy it.
            connections.push_back({std::move(onFrame), std::move(onStatus)});
            return std::make_unique<Link>(connections.back().stopped);
        }
        return nullptr;
    }

  private:
    struct Link final : LocalCameraLink {
        explicit Link(std::shared_ptr<bool> flag) : stopped(std::move(flag)) {}
        void stop() override { *stopped = true; }
        std::shared_ptr<bool> stopped;
    };
};

}  // namespace quelvo
