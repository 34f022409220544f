/*
 * Turns the callbacks of a capture into lists and counters that a test can inspect. The installed
 * handlers all go through one private method, which makes the change under the mutex and then
 * wakes waiting threads. A waiting test uses the same mutex and condition variable, so its
 * predicate sees a complete entry or none.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "capture/DeviceCapture.hpp"

namespace quelvo {

struct StatusLine {
    std::string kind;
    bool ok = false;
    std::string message;
    bool operator==(const StatusLine&) const = default;
};

struct AudioBlock {
    std::vector<float> samples;
    double time = 0;
};

struct VideoArrival {
    CapturedVideoFrame frame;
    double time = 0;
};

// Keeps everything a capture reports, for tests that look at it from another thread.
class CaptureRecorder {
  public:
    // The handlers hold a plain pointer to this recorder, so it must outlive every call the
    // capture makes through them.
    void attach(DeviceCapture& capture) {
        auto& callbacks = capture.callbacks();
        callbacks.onStatus = [this](const std::string& kind, bool ok, const std::string& message) {
            record([&] { statuses.push_back({kind, ok, message}); });
        };
        callbacks.onAudio = [this](std::vector<float> samples, double time) {
            record([&] { audio.push_back({std::move(samples), time}); });
        };
        callbacks.onVideo = [this](const CapturedVideoFrame& frame, double time) {
            record([&] { video.push_back({frame, time}); });
        };
        callbacks.onVideoFormat = [this](const std::string& line) {
            record([&] { formatLines.push_back(line); });
        };
        callbacks.onAudioReset = [this] { record([&] { ++audioResets; }); };
        callbacks.onVideoReset = [this] { record([&] { ++videoResets; }); };
    }

    // Waits on real time for something a peer delivers.
    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        // The predicate runs with the mutex held: it may read the lists but must not lock the
        // mutex again. On a timeout the result is the predicate's last value.
        return changed.wait_for(lock, timeout, done);
    }

    // Takes no lock, so a waitFor predicate can call it. Elsewhere the caller must make sure that
    // no callback is adding a status meanwhile.
    bool sawStatus(const StatusLine& line) const {
        for (const auto& status : statuses) {
            if (status == line) return true;
        }
        return false;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<StatusLine> statuses;
    std::vector<AudioBlock> audio;
    std::vector<VideoArrival> video;
    std::vector<std::string> formatLines;
    int audioResets = 0;
    int videoResets = 0;

  private:
    void record(const std::function<void()>& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        // Notifying after the lock is released lets a woken thread take the mutex at once.
        changed.notify_all();
    }
};

}  // namespace quelvo
