#pragma once

#include <functional>
#include <set>
#include <string>

#include "updates/UpdateError.hpp"
#include "updates/UpdateFeed.hpp"

namespace quelvo {

// What the software updater asks of the program around it, on the main thread. The two
// questions that may refuse answer by throwing UpdateError, which ends the session with it.
class UpdaterDelegate {
  public:
    virtual ~UpdaterDelegate() = default;

    virtual void mayPerformCheck() = 0;
    virtual void mayProceed(const UpdateItem& item) = 0;
    // The channels beyond the default one whose updates may be offered.
    virtual std::set<std::string> allowedChannels() const = 0;
    virtual void willInstall(const UpdateItem& item) = 0;
    virtual void abortedWithError(const UpdateError& error) = 0;
    // `relaunch` switches the staged tree in and restarts into it. True: the delegate keeps it
    // and runs it later; false: it runs at once.
    virtual bool postponeRelaunch(std::function<void()> relaunch) = 0;
};

}  // namespace quelvo
