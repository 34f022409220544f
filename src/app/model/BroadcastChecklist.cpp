#include "model/BroadcastChecklist.hpp"

namespace quelvo {

std::string BroadcastChecklist::status(const YouTubeControl& youtube) {
    const BroadcastState& b = youtube.broadcast();
    if (b.youtubeEndConfirmed.get()) return "ENDED";
    if (b.isLocalOnly()) {
        if (b.checklistFinished()) return "TEST SAVED";
        return b.scoringRehearsalSelected.get() ? "LOCAL TEST" : "OFFLINE TEST";
    }
    if (b.sendingPaused()) return "PAUSED";
    const bool idle = b.publisherStatus->state == "idle";
    if (youtube.usesVerifiedYouTubeLifecycle()) {
        const auto& state = b.youtubeState.get();
        const bool fresh = youtube.youtubeFresh();
        if (state && state->approved && state->is("live") && fresh) return "ON AIR";
        if (!idle) return fresh ? "PREPARING" : "CHECK STATUS";
    } else if (!idle) {
        return b.relayTestMode() ? "TO RELAY" : "SENDING";
    }
    return b.hasLoadedSession() ? "READY" : "SETUP";
}

}  // namespace quelvo
