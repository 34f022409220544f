#pragma once

#include <string>

namespace quelvo {

class QuelvoModel;
class YouTubeLifecycle;

// The words of one confirmation: its title, message and two buttons, the confirming one
// destructive or not. Computed from the model when the confirmation is presented.
struct BroadcastConfirmation {
    enum class Kind {
        goLive,
        startYouTube,
        endYouTube,
        stopOutput,
        cancelBroadcast,
        nextBroadcast
    };

    std::string title;
    std::string message;
    std::string confirm;
    std::string cancel;
    bool destructive = false;

    // `youtube` names the event; without it the event is unnamed.
    static BroadcastConfirmation of(Kind kind, const QuelvoModel& model,
                                    const YouTubeLifecycle* youtube);
    bool operator==(const BroadcastConfirmation&) const = default;
};

}  // namespace quelvo
