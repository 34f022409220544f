#pragma once

#include "model/QuelvoModel.hpp"

namespace quelvo {

// Whether the first-run checklist opens by itself when the main window first shows: decided
// once per process, and never in a layout preview.
class FirstRunDecision {
  public:
    static constexpr const char* completedKey = "quelvo.beta.firstRun.v1.complete";

    // Shows the checklist when the build allows it, it was never completed and nothing runs.
    // Does nothing after the first decision.
    void decide(QuelvoModel& model);

  private:
    static bool due(QuelvoModel& model);

    bool decided_ = false;
};

}  // namespace quelvo
