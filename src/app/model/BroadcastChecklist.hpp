#pragma once

#include <string>

#include "model/BroadcastChecklistSnapshot.hpp"

namespace quelvo {

class OutputControl;
class PreflightChecks;
class ProgramControl;
class YouTubeControl;

// What the broadcast checklist shows of the loaded broadcast's state, as first-match rules over
// one reading of the model.
struct BroadcastChecklist {
    using Snapshot = BroadcastChecklistSnapshot;

    // The broadcast and YouTube parts of the reading; the inputs and the next action are the
    // model's to add.
    static Snapshot of(const YouTubeControl& youtube, const PreflightChecks& checks,
                       const ProgramControl& program, const OutputControl& output);

    // 0 load, 1 connect and check, 2 live, 3 save and finish.
    static int phase(const Snapshot& s);
    static bool viewerAvailable(const Snapshot& s);
    // The header's upper-case state word: "ENDED", "TEST SAVED", …, "READY" or "SETUP".
    static std::string status(const Snapshot& s);
    static NextAction action(const Snapshot& s);
};

}  // namespace quelvo
