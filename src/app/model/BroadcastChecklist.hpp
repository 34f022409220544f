#pragma once

#include <string>

#include "model/YouTubeControl.hpp"

namespace quelvo {

// What the broadcast checklist shows of the loaded broadcast's state.
struct BroadcastChecklist {
    // The header's upper-case state word: "ENDED", "TEST SAVED", …, "READY" or "SETUP".
    static std::string status(const YouTubeControl& youtube);
};

}  // namespace quelvo
