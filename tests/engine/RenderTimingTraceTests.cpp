/*
 * Checks two small records of rendering figures, both by the values they hold and by their JSON
 * form. RenderTiming is fed durations in seconds, keeps them in milliseconds and ignores negative
 * and NaN input. A ScoreboardRenderTrace is built around ScoreboardTraceValues and can then be
 * given a program tick by composited(). Both records are written to JSON and read back with
 * decodeJson: the result must equal the source, and a missing required key must be refused.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

#include "base/JsonReader.hpp"
#include "engine/RenderTiming.hpp"
#include "engine/ScoreboardRenderTrace.hpp"

namespace quelvo {
namespace {

TEST(RenderTimingTest, CountsFramesAndBudget) {
    RenderTiming timing;
    timing.rendered(0.02);
    EXPECT_EQ(timing.frames, 1);
    // Seconds go in and milliseconds are kept: 0.02 adds 20, then 0.05 adds 50, which gives a
    // total of 70 and a maximum of 50.
    EXPECT_DOUBLE_EQ(timing.totalRenderMilliseconds, 20);
    EXPECT_DOUBLE_EQ(timing.maxRenderMilliseconds, 20);
    EXPECT_EQ(timing.overBudgetFrames, 0);
    timing.rendered(0.05);
    EXPECT_EQ(timing.frames, 2);
    EXPECT_DOUBLE_EQ(timing.totalRenderMilliseconds, 70);
    EXPECT_DOUBLE_EQ(timing.maxRenderMilliseconds, 50);
    EXPECT_EQ(timing.overBudgetFrames, 1);

    timing.rendered(1.0 / 30.0);
    EXPECT_EQ(timing.overBudgetFrames, 1) << "exactly 1/30 s is within budget";
    // Zero is valid input and still counts as a frame, the fourth after 0.02, 0.05 and 1/30.
    timing.rendered(0.0);
    EXPECT_EQ(timing.frames, 4);

    // Comparing the whole record shows that rejected input touches no field, not even the frame
    // count.
    const RenderTiming before = timing;
    timing.rendered(-0.01);
    timing.rendered(std::numeric_limits<double>::infinity());
    timing.rendered(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(timing, before);
}

TEST(RenderTimingTest, CallbackGaps) {
    RenderTiming timing;
    timing.callbackGap(0.04);
    EXPECT_NEAR(timing.maxCallbackGapMilliseconds, 40, 1e-9);
    EXPECT_EQ(timing.delayedCallbacks, 0);
    // A gap of 50 ms is not yet a delay, while 60 ms is.
    timing.callbackGap(0.05);
    EXPECT_EQ(timing.delayedCallbacks, 0);
    timing.callbackGap(0.06);
    EXPECT_EQ(timing.delayedCallbacks, 1);
    timing.callbackGap(-1);
    timing.callbackGap(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(timing.maxCallbackGapMilliseconds, 60, 1e-9);
    EXPECT_EQ(timing.delayedCallbacks, 1);
}

TEST(RenderTimingTest, JsonNeedsAllSixKeys) {
    RenderTiming timing;
    timing.rendered(0.05);
    timing.callbackGap(0.07);
    const nlohmann::json json = timing;
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(decodeJson<RenderTiming>(json.dump(), 4096), timing);
    // One key at a time is erased from a fresh copy, so none of the six can quietly fall back to a
    // default on reading.
    for (const auto& [key, value] : json.items()) {
        nlohmann::json missing = json;
        missing.erase(key);
        EXPECT_THROW(decodeJson<RenderTiming>(missing.dump(), 4096), JsonError) << key;
    }
    nlohmann::json wrong = json;
    // A count must be a JSON integer: a numeric string, a fraction and a boolean are refused
    // rather than converted.
    wrong["frames"] = "1";
    EXPECT_THROW(decodeJson<RenderTiming>(wrong.dump(), 4096), JsonError);
    wrong["frames"] = 1.5;
    EXPECT_THROW(decodeJson<RenderTiming>(wrong.dump(), 4096), JsonError);
    wrong["frames"] = true;
    EXPECT_THROW(decodeJson<RenderTiming>(wrong.dump(), 4096), JsonError);
}

TEST(ScoreboardTraceTest, ValuesDigestAndSummary) {
    const auto empty = ScoreboardTraceValues::make(3, 12, 0, 0, std::nullopt);
    EXPECT_EQ(empty.stageDigest, "e3b0c44298fc1c14");
    // No text and empty text give the same digest, so the digest cannot tell the two apart.
    EXPECT_EQ(ScoreboardTraceValues::make(0, 0, 0, 0, std::string()).stageDigest,
              "e3b0c44298fc1c14");
    EXPECT_EQ(ScoreboardTraceValues::digest("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(empty.summary(), "3\u201312");
}

TEST(ScoreboardTraceTest, TraceKeepsOnlyClockReadingsAndEncodesOptionalKeysWhenPresent) {
    const WallTime time = WallTime{} + std::chrono::milliseconds(1'767'139'200'123);
    const auto values = ScoreboardTraceValues::make(3, 12, 1, 2, std::string("Q4"));
    const auto withClock = ScoreboardRenderTrace::make(7, values, true, "12:34", time);
    EXPECT_EQ(withClock.clock, "12:34");
    EXPECT_FALSE(withClock.programTick);
    // A clock reading is dropped when it is a word, has three minute digits, has one second digit
    // or has seconds past 59.
    for (const char* notAClock : {"Half", "123:45", "1:5", "12:75"}) {
        EXPECT_FALSE(ScoreboardRenderTrace::make(7, values, true, notAClock, time).clock);
    }

    const auto bare = ScoreboardRenderTrace::make(8, values, false, std::nullopt, time);
    const nlohmann::json json = bare;
    // An empty optional leaves its key out instead of writing null.
    EXPECT_FALSE(json.contains("clock"));
    EXPECT_FALSE(json.contains("programTick"));
    EXPECT_EQ(json["time"].get<std::string>(), "2025-12-31T00:00:00.123Z");
    EXPECT_EQ(decodeJson<ScoreboardRenderTrace>(json.dump(), 4096), bare);

    // composited() returns a new trace: withClock is const and keeps its empty tick.
    const auto onAir = withClock.composited(4242);
    const nlohmann::json full = onAir;
    EXPECT_EQ(full["programTick"], 4242);
    EXPECT_EQ(full["clock"], "12:34");
    EXPECT_EQ(full["values"]["stageDigest"], values.stageDigest);
    EXPECT_EQ(decodeJson<ScoreboardRenderTrace>(full.dump(), 4096), onAir);

    for (const char* key : {"revision", "values", "enabled", "time"}) {
        nlohmann::json missing = full;
        missing.erase(key);
        EXPECT_ANY_THROW(decodeJson<ScoreboardRenderTrace>(missing.dump(), 4096)) << key;
    }
    nlohmann::json badTime = full;
    badTime["time"] = "yesterday";
    EXPECT_THROW(decodeJson<ScoreboardRenderTrace>(badTime.dump(), 4096), JsonError);
    nlohmann::json badValues = full;
    // A gap inside the nested values must surface as the same JsonError as a bad top-level field.
    badValues["values"].erase("home");
    EXPECT_THROW(decodeJson<ScoreboardRenderTrace>(badValues.dump(), 4096), JsonError);
}

}  // namespace
}  // namespace quelvo
