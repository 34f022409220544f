#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Executor.hpp"
#include "platform/SerialDeviceListing.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The serial adapters of the device folder as last listed on the workers: read on the main
// executor without touching the folder there. The listing starts at once and is made again
// every `period`, so an adapter plugged in is known before the operator can choose it.
class CachedSerialDevices {
  public:
    static constexpr Nanoseconds period = std::chrono::seconds(1);

    CachedSerialDevices(Executor& main, WorkerPool& workers, SerialDeviceListing listing = {});
    ~CachedSerialDevices();
    CachedSerialDevices(const CachedSerialDevices&) = delete;
    CachedSerialDevices& operator=(const CachedSerialDevices&) = delete;

    // On the main executor; empty until the first listing has come back.
    const std::vector<std::string>& paths() const { return paths_; }
    const SerialDeviceListing& listing() const { return listing_; }

  private:
    void refresh();

    Executor& main_;
    WorkerPool& workers_;
    const SerialDeviceListing listing_;
    std::vector<std::string> paths_;
    // One listing at a time: a slow folder read skips the turns it overlaps.
    bool listingRuns_ = false;
    TimerHandle timer_;
    // Held weakly by the listings' replies.
    std::shared_ptr<CachedSerialDevices> self_;
};

}  // namespace quelvo
