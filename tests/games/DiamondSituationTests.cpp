/*
 * Runs small JSON texts through the reader for DiamondSituation and compares either the value read
 * or the exact path and wording of the refusal. read wraps the text under a key, so the expected
 * paths start at $.situation, and refusal turns a thrown JsonError into one string that a table of
 * cases can hold.
 */
#include "games/DiamondSituation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/JsonWriter.hpp"

namespace quelvo {
namespace {

DiamondSituation read(const std::string& text) {
    return parseJsonObject(R"({"situation": )" + text + "}", 4096)
        .required<DiamondSituation>("situation");
}

// Gives "accepted" when nothing was thrown, so a case that reads when it should fail shows up as a
// plain mismatch. Exceptions of other types pass through and fail the test.
std::string refusal(const std::string& text) {
    try {
        read(text);
    } catch (const JsonError& error) {
        return error.path() + ": " + error.problem();
    }
    return "accepted";
}

const std::string runners = R"("runners": {"first": true, "second": false, "third": true})";

TEST(DiamondSituation, ReadsEachValidCountOfOuts) {
    // Three outs are valid too, not just 0 to 2.
    for (int outs = 0; outs <= 3; ++outs) {
        const DiamondSituation situation =
            read(R"({"outs": )" + std::to_string(outs) + ", " + runners + "}");
        EXPECT_EQ(situation.outs, outs);
        EXPECT_EQ(situation.runners, (DiamondSituation::Runners{true, false, true}));
    }
}

TEST(DiamondSituation, RefusesWhatTheRecordCannotHold) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // No conversion between JSON types takes place: the text "1" is no count and the number 1 is
    // not true. A null gets wording of its own, apart from a missing key.
    const Case cases[] = {
        {"FourOuts", R"({"outs": 4, )" + runners + "}", "$.situation.outs: Invalid outs"},
        {"NegativeOuts", R"({"outs": -1, )" + runners + "}", "$.situation.outs: Invalid outs"},
        // The range is checked before the runners are looked for.
        {"FiveOutsNoRunners", R"({"outs": 5})", "$.situation.outs: Invalid outs"},
        {"NoOuts", "{" + runners + "}", "$.situation.outs: is missing"},
        {"NullOuts", R"({"outs": null, )" + runners + "}", "$.situation.outs: is null"},
        {"OutsAsText", R"({"outs": "1", )" + runners + "}", "$.situation.outs: is not an integer"},
        {"NoRunners", R"({"outs": 1})", "$.situation.runners: is missing"},
        {"NoThird", R"({"outs": 1, "runners": {"first": true, "second": false}})",
         "$.situation.runners.third: is missing"},
        {"RunnerAsNumber",
         R"({"outs": 1, "runners": {"first": 1, "second": false, "third": false}})",
         "$.situation.runners.first: is not true or false"},
        {"NullRunner",
         R"({"outs": 1, "runners": {"first": null, "second": false, "third": false}})",
         "$.situation.runners.first: is null"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.name;
}

TEST(DiamondSituation, IgnoresExtraKeysAtEitherLevel) {
    const DiamondSituation situation = read(
        R"({"outs": 2, "balls": 3, "strikes": 2,
            "runners": {"first": false, "second": true, "third": false, "home": true}})");
    EXPECT_EQ(situation, (DiamondSituation{2, {false, true, false}}));
}

TEST(DiamondSituation, WritesEveryKeyAndReadsBackEqual) {
    const DiamondSituation situation{3, {false, false, false}};
    const std::string written = writeJson(toJson(situation));
    // Compared as whole text, so the key order and the absence of spaces are fixed as well.
    EXPECT_EQ(written, R"({"outs":3,"runners":{"first":false,"second":false,"third":false}})");
    EXPECT_EQ(read(written), situation);
    // Differs in one runner only, which shows that equality looks beyond the outs.
    EXPECT_NE(situation, (DiamondSituation{3, {false, false, true}}));
}

}  // namespace
}  // namespace quelvo
