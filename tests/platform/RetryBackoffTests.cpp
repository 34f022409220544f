/*
 * Draws successive waits from one backoff and compares the whole sequence, then resets it and
 * expects the first wait again.
 */
#include "platform/RetryBackoff.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Takes the backoff by reference so that the waits drawn here still count when the caller goes on
// to reset it.
std::vector<Nanoseconds> waits(RetryBackoff& backoff, int count) {
    std::vector<Nanoseconds> taken;
    for (int i = 0; i < count; ++i) taken.push_back(backoff.next());
    return taken;
}

TEST(RetryBackoff, DoublesUpToItsBoundAndStartsOverAfterASuccess) {
    struct Case {
        Nanoseconds first;
        Nanoseconds bound;
        std::vector<Nanoseconds> expected;
    };
    const Case cases[] = {
        {2s, 5s, {2s, 4s, 5s, 5s}},
        {100ms, 1s, {100ms, 200ms, 400ms, 800ms, 1s, 1s}},
        // A bound below the first wait never shortens it.
        {3s, 1s, {3s, 3s}},
    };
    for (const Case& c : cases) {
        RetryBackoff backoff(c.first, c.bound);
        EXPECT_EQ(waits(backoff, int(c.expected.size())), c.expected) << c.first.count();
        backoff.reset();
        EXPECT_EQ(backoff.next(), c.first) << c.first.count();
    }
}

}  // namespace
}  // namespace quelvo
