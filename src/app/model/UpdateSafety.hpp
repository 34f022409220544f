#pragma once

#include "model/QuelvoModel.hpp"

namespace quelvo {

// What is under way that an update, a relaunch or a quit must not interrupt: a fresh snapshot
// of the model at each read.
struct UpdateSafety {
    bool programRunning = false;
    bool publishing = false;
    bool recording = false;
    bool finalizing = false;
    bool operationsPending = false;
    bool replayBusy = false;
    bool setupOpen = false;

    static UpdateSafety of(const QuelvoModel& model);
    bool any() const;
};

}  // namespace quelvo
