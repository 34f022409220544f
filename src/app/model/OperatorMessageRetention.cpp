/*
 * Keeps a short memory of warnings and errors and merges it with the active messages into the list
 * to display. Held messages expire only inside reconcile(), so it has to be called repeatedly with
 * a time that does not run backwards; visible() changes nothing. Messages are matched by full
 * equality, except where dismissals and withdrawals match more loosely.
 */
#include "model/OperatorMessageRetention.hpp"

#include <algorithm>

namespace quelvo {

namespace {

using Severity = OperatorMessage::Severity;

bool isInfo(const OperatorMessage& message) {
    return message.severity == Severity::info;
}

bool contains(const std::vector<OperatorMessage>& list, const OperatorMessage& message) {
    return std::ranges::find(list, message) != list.end();
}

std::vector<OperatorMessage> withoutInfo(const std::vector<OperatorMessage>& messages) {
    std::vector<OperatorMessage> out;
    std::ranges::copy_if(messages, std::back_inserter(out),
                         [](const OperatorMessage& m) { return !isInfo(m); });
    return out;
}

}  // namespace

void OperatorMessageRetention::reconcile(const std::vector<OperatorMessage>& active, double now) {
    const std::vector<OperatorMessage> current = withoutInfo(active);
    for (const OperatorMessage& message : current) {
        auto entry =
            std::ranges::find(lastSeen, message, &std::pair<OperatorMessage, double>::first);
        if (entry == lastSeen.end()) {
            lastSeen.emplace_back(message, now);
        } else {
            entry->second = now;
        }
    }
    // The hold counts from the last time a message was active, which the loop above has just
    // renewed for current ones: a message last seen at 100.0 is still held at 107.5 and dropped at
    // 108.0.
    std::erase_if(lastSeen, [&](const auto& entry) { return now - entry.second >= holdSeconds; });
    std::erase_if(held, [&](const OperatorMessage& message) {
        return std::ranges::find(lastSeen, message, &std::pair<OperatorMessage, double>::first) ==
               lastSeen.end();
    });
    for (const OperatorMessage& message : current) {
        // A message that stays active keeps its place, so repeated calls do not reshuffle the
        // list.
        if (contains(previouslyActive, message)) {
            if (!contains(held, message)) held.push_back(message);
            continue;
        }
        // Active again after a pause: it counts as the newest.
        std::erase(held, message);
        held.push_back(message);
    }
    previouslyActive = current;
    // The oldest are at the front, so 23 held messages lose the first 3.
    if (held.size() > heldLimit) held.erase(held.begin(), held.end() - heldLimit);
    std::erase_if(lastSeen, [&](const auto& entry) { return !contains(held, entry.first); });
    // Info messages are never held, so their dismissal ends at the first reconciliation after they
    // clear.
    std::erase_if(dismissed, [&](const OperatorMessage& message) {
        return !contains(active, message) && !contains(held, message);
    });
}

std::vector<OperatorMessage> OperatorMessageRetention::visible(
    const std::vector<OperatorMessage>& active) const {
    std::vector<OperatorMessage> out;
    for (const OperatorMessage& message : active) {
        if (!isInfo(message) && !contains(held, message)) out.push_back(message);
    }
    for (auto message = held.rbegin(); message != held.rend(); ++message) {
        OperatorMessage shown = *message;
        shown.isResolved = !contains(active, *message);
        out.push_back(std::move(shown));
    }
    // The partition is stable, so both groups stay newest first; info messages are appended
    // afterwards to remain last.
    std::ranges::stable_partition(out, [](const OperatorMessage& message) {
        return message.severity == Severity::error && !message.isResolved;
    });
    std::ranges::copy_if(active, std::back_inserter(out), isInfo);
    // isResolved is left out of the match because the shown copy may just have been marked
    // resolved while the dismissed copy was not.
    std::erase_if(out, [&](const OperatorMessage& message) {
        return std::ranges::any_of(dismissed, [&](const OperatorMessage& hidden) {
            return hidden.text == message.text && hidden.severity == message.severity;
        });
    });
    return out;
}

void OperatorMessageRetention::dismiss(const std::vector<OperatorMessage>& active) {
    dismissed = active;
    dismissed.insert(dismissed.end(), held.begin(), held.end());
}

void OperatorMessageRetention::withdraw(const std::string& text) {
    const auto hasText = [&](const OperatorMessage& message) { return message.text == text; };
    std::erase_if(held, hasText);
    std::erase_if(dismissed, hasText);
    std::erase_if(lastSeen, [&](const auto& entry) { return hasText(entry.first); });
    // Without this entry, a message that is still active counts as new at the next reconciliation.
    std::erase_if(previouslyActive, hasText);
}

}  // namespace quelvo
