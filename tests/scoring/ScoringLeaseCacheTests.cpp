#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Outcome.hpp"
#include "scoring/ScoringLeaseCache.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo {
namespace {

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
const double nowMilliseconds = 1772366400000.0;
const Secret approval("qsd__approval");

QuelvoScoringLease leaseLeaving(double seconds, const Uuid& forGame = game) {
    return {Secret("qosl_lease"), forGame, nowMilliseconds + seconds * 1000};
}

TEST(ScoringLeaseCacheTest, ReusesALeaseOnlyWithStrictlyMoreThanTenSecondsLeft) {
    struct Case {
        double expiresAt;
        bool reused;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {nowMilliseconds + 10'001, true},
        {nowMilliseconds + 10'000, false},
        {nowMilliseconds + 9'999, false},
        {nan, false},
        {infinity, true},
    };
    ScoringLeaseCache cache;
    cache.selectGame(game);
    for (const Case& each : cases) {
        cache.keep({Secret("qosl_lease"), game, each.expiresAt}, approval);
        EXPECT_EQ(cache.reusable(approval, game, now).has_value(), each.reused) << each.expiresAt;
    }
}

TEST(ScoringLeaseCacheTest, ReusesALeaseOnlyForItsGameAndApproval) {
    ScoringLeaseCache cache;
    cache.selectGame(game);
    cache.keep(leaseLeaving(60), approval);
    EXPECT_TRUE(cache.reusable(approval, game, now).has_value());
    EXPECT_FALSE(cache.reusable(Secret("qsd__other"), game, now).has_value());
    EXPECT_FALSE(cache.reusable(approval, otherGame, now).has_value());
    EXPECT_TRUE(cache.holdsLeaseOf(approval));
    cache.invalidate();
    EXPECT_FALSE(cache.holdsLeaseOf(approval));
    EXPECT_EQ(cache.gameID(), game);
}

TEST(ScoringLeaseCacheTest, WorkOfAnEarlierGenerationOrGameIsStale) {
    ScoringLeaseCache cache;
    cache.selectGame(game);
    const Uuid started = cache.generation();
    EXPECT_NO_THROW(cache.requireCurrent(started, game));
    EXPECT_THROW(cache.requireCurrent(started, otherGame), TaskCancelled);
    cache.selectGame(game);
    EXPECT_THROW(cache.requireCurrent(started, game), TaskCancelled);
    cache.selectGame(std::nullopt);
    EXPECT_THROW(cache.requireCurrent(cache.generation(), game), TaskCancelled);
}

TEST(ScoringExpiryTest, AWindowIsOpenBelowAndClosedAbove) {
    EXPECT_TRUE(scoring::expiresWithin(nowMilliseconds + 185'000, 185, now));
    EXPECT_FALSE(scoring::expiresWithin(nowMilliseconds + 185'001, 185, now));
    EXPECT_FALSE(scoring::expiresWithin(nowMilliseconds, 185, now));
    EXPECT_FALSE(scoring::expiresWithin(std::numeric_limits<double>::quiet_NaN(), 185, now));
    EXPECT_FALSE(scoring::expiresWithin(std::numeric_limits<double>::infinity(), 185, now));
}

}  // namespace
}  // namespace quelvo
