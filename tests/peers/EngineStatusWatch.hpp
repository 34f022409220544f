#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "engine/EngineStatus.hpp"

namespace quelvo::peers {

// The newest status of an engine running on its own queue, and a wait for a condition on it.
class EngineStatusWatch {
  public:
    void set(EngineStatus status) {
        std::lock_guard lock(mutex_);
        latest_ = std::move(status);
        changed_.notify_all();
    }
    EngineStatus latest() {
        std::lock_guard lock(mutex_);
        return latest_;
    }
    bool waitFor(const std::function<bool(const EngineStatus&)>& condition,
                 std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return condition(latest_); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    EngineStatus latest_;
};

}  // namespace quelvo::peers
