/*
 * Checks the rules that keep a cleared operator message readable for a while, using times passed
 * in by hand instead of a clock. reconcile(active, now) updates the stored state: held messages,
 * when they were last seen, what was active before and what was dismissed. visible(active) then
 * combines that state with the active messages into the displayed order, newest first. Tests
 * compare both the displayed list and the stored fields, since a leftover entry in one of them
 * would affect a later recurrence.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/OperatorMessageRetention.hpp"

namespace quelvo {
namespace {

using Severity = OperatorMessage::Severity;
using Messages = std::vector<OperatorMessage>;

OperatorMessage warning(const std::string& text) {
    return {text, Severity::warning, false};
}
OperatorMessage error(const std::string& text) {
    return {text, Severity::error, false};
}
// Takes its argument by value, so the caller's message stays unresolved and can be compared again
// later.
OperatorMessage resolved(OperatorMessage message) {
    message.isResolved = true;
    return message;
}

// Reconciles twice a second from `from` up to and including `to`, with `active` throughout.
void reconcileEvery500ms(OperatorMessageRetention& r, const Messages& active, double from,
                         double to) {
    // The small tolerance keeps the call at `to` even if the sum were rounded slightly above it.
    // From 100.5 to 107.5 this makes 15 calls.
    for (double now = from; now <= to + 1e-9; now += 0.5) r.reconcile(active, now);
}

TEST(OperatorMessageRetentionTest, AClearedWarningStaysUntilEightSecondsAfterItWasLastSeen) {
    OperatorMessageRetention r;
    const OperatorMessage disk = warning("Disk low.");
    r.reconcile({disk}, 100.0);
    EXPECT_EQ(r.visible({disk}), Messages{disk});

    reconcileEvery500ms(r, {}, 100.5, 107.5);
    EXPECT_EQ(r.visible({}), Messages{resolved(disk)}) << "still readable at +7.5 s";

    r.reconcile({}, 107.999);
    EXPECT_EQ(r.visible({}), Messages{resolved(disk)});
    // The message was last seen at 100.0. At 107.999 it is 7.999 s old and stays; at 108.0 it is
    // exactly eight seconds old and goes, so the limit itself counts as expired.
    r.reconcile({}, 108.0);
    EXPECT_TRUE(r.visible({}).empty()) << "gone at the first reconciliation from +8.0 s";
    EXPECT_TRUE(r.held.empty());
    EXPECT_TRUE(r.lastSeen.empty());
}

TEST(OperatorMessageRetentionTest, ARecurrenceIsActiveAgainAndTheNewest) {
    OperatorMessageRetention r;
    const OperatorMessage a = warning("A"), b = warning("B");
    r.reconcile({a, b}, 10);
    r.reconcile({b}, 11);
    EXPECT_EQ(r.visible({b}), (Messages{b, resolved(a)})) << "held newest first";
    // The returning message moves to the end of the held list: [a, b] becomes [b, a]. visible()
    // reads that from the back, so a leads.
    r.reconcile({a, b}, 12);
    EXPECT_EQ(r.held, (Messages{b, a}));
    EXPECT_EQ(r.visible({a, b}), (Messages{a, b}));
    // Its eight seconds count again from the recurrence, not from t = 10.
    r.reconcile({b}, 13);
    // a was last seen at 12, so 19.5 is 7.5 s later and 20 is the limit. Counted from 10 it would
    // already be gone.
    r.reconcile({b}, 19.5);
    EXPECT_EQ(r.visible({b}), (Messages{resolved(a), b}));
    r.reconcile({b}, 20);
    EXPECT_EQ(r.visible({b}), Messages{b});
}

TEST(OperatorMessageRetentionTest, NewMessagesShowBeforeTheFirstReconciliation) {
    OperatorMessageRetention r;
    const OperatorMessage old = warning("Old"), fresh = warning("Fresh");
    r.reconcile({old}, 1);
    // fresh has not been reconciled and is not held yet, but visible() still puts it ahead of the
    // held messages.
    EXPECT_EQ(r.visible({old, fresh}), (Messages{fresh, old}));
}

TEST(OperatorMessageRetentionTest, UnresolvedErrorsLeadAndResolvedOnesKeepTheirPlace) {
    OperatorMessageRetention r;
    const OperatorMessage gone = error("Gone"), live = error("Live"), later = warning("Later");
    r.reconcile({gone}, 1);
    r.reconcile({live}, 2);
    r.reconcile({live, later}, 3);
    // Newest first alone would give later, live, gone. The unresolved error moves to the front,
    // while the resolved error gets no such priority and stays last.
    EXPECT_EQ(r.visible({live, later}), (Messages{live, later, resolved(gone)}));
}

TEST(OperatorMessageRetentionTest, InfoMessagesAreNeverHeld) {
    OperatorMessageRetention r;
    const OperatorMessage passed{"Checks passed.", Severity::info, false};
    const OperatorMessage w = warning("W");
    r.reconcile({w, passed}, 1);
    EXPECT_EQ(r.held, Messages{w});
    EXPECT_EQ(r.visible({w, passed}), (Messages{w, passed}));
    // Once it is no longer active, an info message disappears at once, with no eight-second delay.
    r.reconcile({w}, 1.5);
    EXPECT_EQ(r.visible({w}), Messages{w});
}

TEST(OperatorMessageRetentionTest, MoreThanTwentyActiveMessagesRotateThroughTheHeldList) {
    Messages active;
    for (int i = 0; i < 21; ++i) active.push_back(warning("M" + std::to_string(i)));
    OperatorMessageRetention r;
    // With 21 messages and room for 20, M0 falls out and M1 becomes the oldest held. lastSeen is
    // trimmed along with it.
    r.reconcile(active, 1);
    ASSERT_EQ(r.held.size(), 20u);
    EXPECT_EQ(r.held.front(), active[1]) << "the oldest is dropped";
    EXPECT_EQ(r.lastSeen.size(), 20u);
    // Still active, so it is new again and comes back as the newest held message.
    const Messages shown = r.visible(active);
    EXPECT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown.front(), active[0]);
    // M0 is still active but not held, so it is appended as new and another message leaves to keep
    // the size at 20.
    r.reconcile(active, 1.5);
    EXPECT_EQ(r.held.back(), active[0]);
    EXPECT_EQ(r.held.size(), 20u);
}

TEST(OperatorMessageRetentionTest, ADismissalOutlivesClearingButNotARecurrenceAfterExpiry) {
    OperatorMessageRetention r;
    const OperatorMessage disk = warning("Disk low.");
    r.reconcile({disk}, 1);
    r.dismiss({disk});
    EXPECT_TRUE(r.visible({disk}).empty());
    reconcileEvery500ms(r, {}, 1.5, 8.5);
    EXPECT_TRUE(r.visible({}).empty()) << "hidden while held as cleared";
    // This recurrence comes 7.75 s after the message was last seen, so it is still held and its
    // dismissal still applies. The count restarts at 8.75 and runs out at 16.75, which the
    // reconciliation at 17 is the first to notice.
    r.reconcile({disk}, 8.75);
    EXPECT_TRUE(r.visible({disk}).empty()) << "a recurrence while held stays hidden";
    reconcileEvery500ms(r, {}, 9, 17);
    EXPECT_TRUE(r.held.empty());
    EXPECT_TRUE(r.dismissed.empty()) << "the dismissal goes with the held message";
    r.reconcile({disk}, 18);
    EXPECT_EQ(r.visible({disk}), Messages{disk}) << "a later recurrence shows again";
}

TEST(OperatorMessageRetentionTest, ADismissalComparesTextAndSeverityOnly) {
    OperatorMessageRetention r;
    r.reconcile({warning("Disk")}, 1);
    r.dismiss({warning("Disk")});
    // The same text with another severity is a different message, so it shows. The held warning
    // differs from the dismissed one just in being resolved, which does not count.
    EXPECT_EQ(r.visible({error("Disk")}), Messages{error("Disk")});
    EXPECT_TRUE(r.visible({}).empty()) << "resolved, still dismissed";
}

TEST(OperatorMessageRetentionTest, WithdrawingATextForgetsItEverywhere) {
    OperatorMessageRetention r;
    const OperatorMessage yt = warning("YouTube is transitioning."), other = warning("Other");
    r.reconcile({yt, other}, 1);
    r.dismiss({yt, other});
    r.withdraw(yt.text);
    EXPECT_EQ(r.held, Messages{other});
    EXPECT_TRUE(std::ranges::all_of(r.dismissed, [&](const auto& m) { return m == other; }));
    // all_of is also true for an empty list, so this check is needed to prove that the other
    // dismissal survived.
    EXPECT_FALSE(r.dismissed.empty());
    EXPECT_EQ(r.previouslyActive, Messages{other});
    ASSERT_EQ(r.lastSeen.size(), 1u);
    EXPECT_EQ(r.lastSeen.front().first, other);
    // Forgotten as previously active, so its next appearance is new and the newest.
    r.reconcile({yt, other}, 2);
    EXPECT_EQ(r.held, (Messages{other, yt}));
}

}  // namespace
}  // namespace quelvo
