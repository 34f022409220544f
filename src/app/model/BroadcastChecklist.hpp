#pragma once

#include <string>

#include "model/BroadcastChecklistSnapshot.hpp"

namespace quelvo {

class BroadcastState;
class InputSettings;
class OutputControl;
class PreflightChecks;
class ProgramControl;
class YouTubeControl;

// What the broadcast checklist shows of the loaded broadcast's state, as first-match rules over
// one reading of the model, and the operator's readiness that it takes.
class BroadcastChecklist {
  public:
    using Snapshot = BroadcastChecklistSnapshot;

    struct Dependencies {
        const BroadcastState& broadcast;
        YouTubeControl& youtube;
        PreflightChecks& checks;
        const ProgramControl& program;
        const OutputControl& output;
        const InputSettings& inputs;
    };

    explicit BroadcastChecklist(Dependencies dependencies) : deps_(dependencies) {}

    Snapshot snapshot() const;
    // The operator's next step in the broadcast's state.
    NextAction nextAction() const;
    // The operator's readiness, once the checks have passed on ready inputs and nothing runs;
    // where the school ends the event and no approval is known, `manualEnding` says whether the
    // operator ends it by hand, and without that choice readiness is not taken.
    void confirmReadiness(bool manualEnding);

    // 0 load, 1 connect and check, 2 live, 3 save and finish.
    static int phase(const Snapshot& s);
    static bool viewerAvailable(const Snapshot& s);
    // The header's upper-case state word: "ENDED", "TEST SAVED", …, "READY" or "SETUP".
    static std::string status(const Snapshot& s);
    static NextAction action(const Snapshot& s);

  private:
    Dependencies deps_;
};

}  // namespace quelvo
