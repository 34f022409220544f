#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/OperatorMessage.hpp"

namespace quelvo {

// The status bar's memory of messages on the uptime clock: warnings and errors seen active
// recently stay listed for a while after they clear, and the ones the operator dismissed stay
// hidden while they are active or held. Times are seconds of system uptime.
struct OperatorMessageRetention {
    static constexpr double holdSeconds = 8.0;
    static constexpr std::size_t heldLimit = 20;

    // Oldest first.
    std::vector<OperatorMessage> held;
    std::vector<OperatorMessage> dismissed;
    // For each held message, when it was last seen active.
    std::vector<std::pair<OperatorMessage, double>> lastSeen;
    // The warnings and errors active at the previous reconciliation.
    std::vector<OperatorMessage> previouslyActive;

    // Brings the memory up to the messages `active` now.
    void reconcile(const std::vector<OperatorMessage>& active, double now);
    // What the bar lists: new, then held newest first (unresolved errors ahead), then the info
    // messages, without the dismissed ones.
    std::vector<OperatorMessage> visible(const std::vector<OperatorMessage>& active) const;
    // Hides everything listed now; earlier dismissals are not kept.
    void dismiss(const std::vector<OperatorMessage>& active);
    // Forgets every message with this text.
    void withdraw(const std::string& text);

    bool operator==(const OperatorMessageRetention&) const = default;
};

}  // namespace quelvo
