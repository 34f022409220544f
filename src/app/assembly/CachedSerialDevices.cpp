/*
 * A repeating timer on the main executor hands the folder listing to a worker, and the reply
 * returns to the main executor to replace the cached paths. Flag and paths are therefore touched
 * on the main executor alone.
 */
#include "assembly/CachedSerialDevices.hpp"

#include <utility>

#include "platform/WeakOwner.hpp"

namespace quelvo {

CachedSerialDevices::CachedSerialDevices(Executor& main, WorkerPool& workers,
                                         SerialDeviceListing listing)
    : main_(main),
      workers_(workers),
      listing_(std::move(listing)),
      self_(this, [](CachedSerialDevices*) {}) {
    timer_ = main_.repeat(main_.clock().now(), period, period / 4, [this] { refresh(); });
}

// Cancelled on the main executor, the timer does not run again.
CachedSerialDevices::~CachedSerialDevices() {
    timer_.cancel();
}

void CachedSerialDevices::refresh() {
    if (listingRuns_) return;
    listingRuns_ = true;
    runOn(
        workers_, [listing = listing_] { return listing.list(); }, main_,
        WeakOwner<CachedSerialDevices>(self_).bind(
            [](CachedSerialDevices& devices, Outcome<std::vector<std::string>> listed) {
                // Cleared before the outcome is looked at, so a failed listing keeps the previous
                // paths and the next turn tries again.
                devices.listingRuns_ = false;
                if (listed.ok()) devices.paths_ = std::move(listed.value());
            }));
}

}  // namespace quelvo
