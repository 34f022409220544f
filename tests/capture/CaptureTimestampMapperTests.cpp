/*
 * Checks how a capture time is mapped to program time: the source time plus an offset, which is
 * replaced when the source jumps or drifts too far from its arrival. The tables sit on both sides
 * of those limits. One test follows a single mapper through several calls, where the offset
 * carries over and the order matters.
 */
#include "capture/CaptureTimestampMapper.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quelvo {
namespace {

TEST(CaptureTimestampMapper, DriftAndRunningBackAtTheirLimits) {
    struct Case {
        double first;
        double second;
        double receivedAt;
        bool reanchors;
    };
    const Case cases[] = {
        {10.0, 9.0, 10.0, false},   // back by exactly 1.0 s
        {10.0, 8.999, 10.0, true},  // back by 1.001 s
        {10.0, 10.0, 15.0, false},  // 5 s late
        {10.0, 10.0, 15.01, true},  // more than 5 s late
        {10.0, 10.0, 9.5, false},   // 0.5 s early
        {10.0, 10.0, 9.49, true},   // more than 0.5 s early
    };
    for (const auto& c : cases) {
        CaptureTimestampMapper mapper;
        // Equal source and arrival times leave the offset at 0, so the second call depends on this
        // row alone.
        ASSERT_TRUE(mapper.map(c.first, c.first));
        const auto mapped = mapper.map(c.second, c.receivedAt);
        ASSERT_TRUE(mapped);
        // With an offset of 0 an accepted time comes out unchanged: 9.0 stays 9.0, while 8.999 is
        // replaced by its arrival, 10.0.
        EXPECT_DOUBLE_EQ(*mapped, c.reanchors ? c.receivedAt : c.second)
            << c.second << " received at " << c.receivedAt;
    }
}

TEST(CaptureTimestampMapperTest, PassesHostTimesAndReanchorsForeignClocks) {
    CaptureTimestampMapper mapper;
    EXPECT_DOUBLE_EQ(*mapper.map(100.0, 100.04), 100.0);
    EXPECT_EQ(mapper.offset(), 0.0);
    EXPECT_DOUBLE_EQ(*mapper.map(100.033, 100.2), 100.033);
    // 50.0 lies 50.033 s behind the previous source time, so the mapper re-anchors: the offset
    // becomes 100.3 - 50.0 = 50.3.
    EXPECT_DOUBLE_EQ(*mapper.map(50.0, 100.3), 100.3);
    EXPECT_DOUBLE_EQ(mapper.offset(), 50.3);
    // A source or arrival time that is not finite gives no result and must not disturb the offset.
    EXPECT_FALSE(mapper.map(std::numeric_limits<double>::quiet_NaN(), 100.4));
    EXPECT_FALSE(mapper.map(50.1, std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(mapper.offset(), 50.3);
    // The kept offset applies again: 50.1 + 50.3 = 100.4, which is 0.05 s before the arrival and
    // within the limits.
    EXPECT_DOUBLE_EQ(*mapper.map(50.1, 100.45), 100.4);
}

TEST(CaptureTimestampMapperTest, DriftAndJumpThresholds) {
    struct Case {
        const char* name;
        double firstSource, firstReceived, source, received;
        double expected;
    };
    const Case cases[] = {
        {"back exactly 1.0 s is no jump", 10.0, 10.0, 9.0, 9.2, 9.0},
        {"back 1.001 s re-anchors", 10.0, 10.0, 8.999, 10.1, 10.1},
        {"5 s late passes", 10.0, 10.0, 11.0, 16.0, 11.0},
        {"more than 5 s late re-anchors", 10.0, 10.0, 11.0, 16.01, 16.01},
        {"0.5 s early passes", 10.0, 10.0, 11.0, 10.5, 11.0},
        {"more than 0.5 s early re-anchors", 10.0, 10.0, 11.0, 10.49, 10.49},
    };
    for (const Case& c : cases) {
        CaptureTimestampMapper mapper;
        mapper.map(c.firstSource, c.firstReceived);
        EXPECT_NEAR(*mapper.map(c.source, c.received), c.expected, 1e-9) << c.name;
    }
    CaptureTimestampMapper mapper;
    mapper.map(50.0, 100.3);
    mapper.reset();
    EXPECT_DOUBLE_EQ(*mapper.map(100.0, 100.0), 100.0);
}

}  // namespace
}  // namespace quelvo
