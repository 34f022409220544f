/*
 * Checks the mailbox of program packets and the values a PublisherStatus starts with. The mailbox
 * keeps up to three packets between submit and take, and only while it is enabled. A take gives
 * the oldest packet, together with the overflow flag and the number dropped.
 */
#include "outputs/ProgramMailbox.hpp"
#include "outputs/PublisherStatus.hpp"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// The tests tell packets apart by tick alone; the sound is 1600 silent stereo sample frames.
ProgramPacket packet(std::int64_t tick) {
    return ProgramPacket{nullptr, std::vector<float>(3200), tick, nullptr};
}

TEST(ProgramMailbox, DisabledMailboxDiscardsWithoutCounting) {
    ProgramMailbox mailbox;
    mailbox.submit(packet(1));
    const ProgramMailbox::Taken taken = mailbox.take();
    EXPECT_FALSE(taken.packet);
    EXPECT_FALSE(taken.overflow);
    EXPECT_EQ(taken.dropped, 0);
}

TEST(ProgramMailbox, FourthSubmissionLeavesOnlyItselfAndFlagsOverflowOnce) {
    ProgramMailbox mailbox;
    mailbox.enable();
    // The fourth finds three waiting, throws them out and stays alone, so three count as dropped.
    for (std::int64_t tick = 1; tick <= 4; ++tick) mailbox.submit(packet(tick));
    ProgramMailbox::Taken taken = mailbox.take();
    EXPECT_TRUE(taken.overflow);
    ASSERT_TRUE(taken.packet);
    EXPECT_EQ(taken.packet->tick, 4);
    EXPECT_EQ(taken.dropped, 3);
    taken = mailbox.take();
    EXPECT_FALSE(taken.overflow);
    EXPECT_FALSE(taken.packet);
}

TEST(ProgramMailbox, OldestFirstAndEnableOrDisableEmptyButKeepTheCount) {
    ProgramMailbox mailbox;
    mailbox.enable();
    for (std::int64_t tick = 1; tick <= 4; ++tick) mailbox.submit(packet(tick));
    // Packet 4 and the overflow flag go with the disable. Packet 4 is not counted as dropped, so
    // the count stays at 3.
    mailbox.disable();
    EXPECT_FALSE(mailbox.take().packet);
    mailbox.enable();
    EXPECT_FALSE(mailbox.take().overflow);
    mailbox.submit(packet(7));
    mailbox.submit(packet(8));
    EXPECT_EQ(mailbox.take().packet->tick, 7);
    EXPECT_EQ(mailbox.take().packet->tick, 8);
    EXPECT_EQ(mailbox.dropped(), 3);
}

TEST(PublisherStatus, StartsIdleAndInactive) {
    PublisherStatus status;
    EXPECT_EQ(status.state, "idle");
    EXPECT_EQ(status.message, "Not sending");
    EXPECT_EQ(status.targetVideoBitrate, 3'500'000);
    EXPECT_EQ(status.lastReconnectReason, "none");
    EXPECT_FALSE(status.active());
    for (const char* state : {"connecting", "reconnecting", "priming", "sending"}) {
        status.state = state;
        EXPECT_TRUE(status.active()) << state;
    }
}

}  // namespace
}  // namespace quelvo
