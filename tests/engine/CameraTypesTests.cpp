/*
 * Table tests for the small camera types, run without an engine: slot names and the choice of an
 * inset camera, the short status text of a signal, and the checks on which device sits in which
 * slot. Each table row is an independent case.
 */
#include <gtest/gtest.h>

#include "engine/CameraRouting.hpp"
#include "engine/CameraSignal.hpp"
#include "engine/CameraSlot.hpp"

namespace quelvo {
namespace {

using enum CameraSlot;

TEST(CameraSlotTest, TitlesAndRawValues) {
    EXPECT_EQ(CameraSlots::title(one), "Camera 1");
    EXPECT_EQ(CameraSlots::title(two), "Camera 2");
    EXPECT_EQ(CameraSlots::title(three), "Camera 3");
    // Raw values count from 0 while titles count from 1, so 2 is slot three; 3 and -1 lie outside
    // and give nothing.
    EXPECT_EQ(CameraSlots::fromRawValue(2), three);
    EXPECT_FALSE(CameraSlots::fromRawValue(3));
    EXPECT_FALSE(CameraSlots::fromRawValue(-1));
}

TEST(CameraSlotTest, InsetCandidate) {
    struct Case {
        CameraSlot preferred, active;
        std::set<CameraSlot> ready;
        std::optional<CameraSlot> expected;
    };
    // The preferred slot wins if it is ready and not active; otherwise another ready slot that
    // isn't active is taken, or none. In the last row, slot one is preferred but not ready and
    // slot three is active, which leaves two.
    const Case cases[] = {
        {two, one, {one, two, three}, two}, {one, one, {one, three}, three},
        {two, one, {one}, std::nullopt},    {three, two, {}, std::nullopt},
        {three, one, {two, three}, three},  {one, three, {two, three}, two},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraSlots::insetCandidate(c.preferred, c.active, c.ready), c.expected)
            << int(c.preferred) << " " << int(c.active);
    }
}

TEST(CameraSignalTest, CompactStatus) {
    auto configured = [](std::string message) {
        CameraSignal signal;
        signal.configured = true;
        signal.message = std::move(message);
        return signal;
    };
    // The message "x" matches none of the known wordings, so the flags alone decide. With both
    // flags set, holding a frame outranks the weak connection.
    CameraSignal holdingAndWeak = configured("x");
    holdingAndWeak.holdingFrame = true;
    holdingAndWeak.weakConnection = true;
    CameraSignal weak = configured("x");
    weak.weakConnection = true;
    CameraSignal healthy = configured("x");
    healthy.healthy = true;

    // An unconfigured signal is "Off" whatever else it holds. For a configured one the message
    // text picks the label, regardless of case, as the upper-case CONNECTING row shows, so
    // rewording a message can change its label.
    const std::pair<CameraSignal, const char*> cases[] = {
        {CameraSignal{}, "Off"},
        {configured("Camera connection could not open — retrying"), "Reconnecting"},
        {configured("Disconnected — waiting for selected device"), "Reconnecting"},
        {configured("Camera not answering"), "Reconnecting"},
        {configured("CONNECTING to local camera…"), "Reconnecting"},
        {configured("Pair this local camera again in Nearby Cameras"), "Pair again"},
        {configured("Device cannot be opened"), "No signal"},
        {holdingAndWeak, "Holding frame"},
        {weak, "Weak connection"},
        {healthy, "Ready"},
    };
    for (const auto& [signal, expected] : cases) {
        EXPECT_EQ(signal.compactStatus(), expected) << signal.message;
    }
}

TEST(CameraRoutingTest, DistinctIgnoresEmptySlots) {
    EXPECT_TRUE(CameraRouting::distinct({"A", "", ""}));
    EXPECT_TRUE(CameraRouting::distinct({"", "", ""}));
    EXPECT_TRUE(CameraRouting::distinct({"A", "B", "C"}));
    // The repeated device needn't be in neighbouring slots.
    EXPECT_FALSE(CameraRouting::distinct({"A", "B", "A"}));
    EXPECT_FALSE(CameraRouting::distinct({"", "B", "B"}));
}

TEST(CameraRoutingTest, SwapsDevices) {
    struct Case {
        CameraRouting::SlotDevices from, to;
        bool swaps;
    };
    // True as soon as a device turns up in a different slot than before, even if nothing moves the
    // other way, as when A goes from the first slot to the third. Replacing, clearing or newly
    // filling slots is no swap.
    const Case cases[] = {
        {{"A", "B", ""}, {"B", "A", ""}, true}, {{"A", "B", ""}, {"A", "C", ""}, false},
        {{"A", "", ""}, {"", "", "A"}, true},   {{"A", "B", "C"}, {"A", "B", "C"}, false},
        {{"A", "B", "C"}, {"", "", ""}, false}, {{"", "", ""}, {"A", "B", "C"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CameraRouting::swapsDevices(c.from, c.to), c.swaps);
}

}  // namespace
}  // namespace quelvo
