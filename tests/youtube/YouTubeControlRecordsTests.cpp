/*
 * Checks how JSON replies become YouTubeControlState and YouTubeControlRequest values, and what
 * those values then answer. The decoding tests feed raw strings through decodeJson and compare the
 * result with a hand-built value, or expect a JsonError. The rule tests skip JSON: they build a
 * state in memory, alter a field or two and ask it whether starting or ending is allowed. Each
 * test builds its own objects, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "youtube/YouTubeControlRequest.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {
namespace {

// Lets a JsonError from decoding pass straight through, which the EXPECT_THROW loop below relies
// on.
YouTubeControlState stateOf(const std::string& json) {
    return decodeJson<YouTubeControlState>(json, 65'536);
}

TEST(YouTubeControlState, ReadsApprovedAsTheOneRequiredBooleanAndEverythingElseByType) {
    // A reply holding only approved=false equals a default-constructed state, so every other field
    // must default to a value that means "not reported".
    const YouTubeControlState bare = stateOf(R"({"approved": false})");
    EXPECT_EQ(bare, YouTubeControlState{});

    // Besides setting each field, this reply carries an unknown key, somethingNew. Decoding must
    // ignore it, so a reply that gains fields still decodes.
    const YouTubeControlState full = stateOf(
        R"({"approved": true, "eventId": "dQw4w9WgXcQ", "state": "live", "ingest": "active",
            "privacy": "unlisted", "autoStart": false, "autoStop": true, "title": "Finals",
            "channelName": "North", "channelId": "UC1", "streamId": "S1",
            "allowedActions": ["start", "end"], "somethingNew": {"x": 1}})");
    const YouTubeControlState expected{.approved = true,
                                       .eventId = "dQw4w9WgXcQ",
                                       .state = "live",
                                       .ingest = "active",
                                       .privacy = "unlisted",
                                       .autoStart = false,
                                       .autoStop = true,
                                       .title = "Finals",
                                       .channelName = "North",
                                       .channelId = "UC1",
                                       .streamId = "S1",
                                       .allowedActions = std::vector<std::string>{"start", "end"}};
    EXPECT_EQ(full, expected);

    // An explicit null in an optional field reads the same as a missing key. For approved, null is
    // refused instead, as the next list shows.
    EXPECT_EQ(stateOf(R"({"approved": true, "autoStart": null})").autoStart, std::nullopt);

    // Optional means a field may be absent, not that it may have the wrong type: the string
    // "false" is not accepted for autoStop, and one number inside allowedActions rejects the whole
    // reply. A wrong top-level type and text that isn't JSON raise the same JsonError.
    for (const char* refused :
         {R"({"approved": "true"})", R"({})", R"({"approved": null})",
          R"({"approved": true, "eventId": 5})", R"({"approved": true, "autoStop": "false"})",
          R"({"approved": true, "allowedActions": "end"})",
          R"({"approved": true, "allowedActions": ["end", 1]})", R"([])", "not json"}) {
        EXPECT_THROW(stateOf(refused), JsonError) << refused;
    }
}

// The match is on the whole list, not on membership: a repeated "end" or a different case fails,
// and an empty or absent list doesn't count as end-only.
TEST(YouTubeControlState, EndOnlyIsExactlyTheOneActionEnd) {
    using Actions = std::optional<std::vector<std::string>>;
    const std::vector<std::pair<Actions, bool>> rows = {
        {std::vector<std::string>{"end"}, true},
        {std::vector<std::string>{"end", "end"}, false},
        {std::vector<std::string>{"end", "start"}, false},
        {std::vector<std::string>{"End"}, false},
        {std::vector<std::string>{}, false},
        {std::nullopt, false},
    };
    for (const auto& [actions, endOnly] : rows) {
        YouTubeControlState state{.approved = true};
        state.allowedActions = actions;
        // 99 is printed on failure for an absent list, to tell it apart from an empty one, which
        // prints 0.
        EXPECT_EQ(state.endOnly(), endOnly) << (actions ? actions->size() : 99);
    }
}

// An approved event, ready, receiving video, under explicit control, no action list.
YouTubeControlState startable() {
    // The remaining fields, eventId among them, stay unset, so the first row of the table below
    // also shows that canStart doesn't depend on them.
    return {.approved = true,
            .state = "ready",
            .ingest = "active",
            .autoStart = false,
            .autoStop = false};
}

// Starting needs state ready or testing, active ingest, both auto flags reported as false, and a
// list that is absent or names "start". Ending needs testing or live, and a list that is absent or
// names "end".
TEST(YouTubeControlState, StartAndEndFollowTheirTables) {
    struct Row {
        const char* label;
        std::function<void(YouTubeControlState&)> change;
        bool canStart;
        bool canEnd;
    };
    using Actions = std::vector<std::string>;
    const std::vector<Row> rows = {
        {"ready, explicit, no list", [](YouTubeControlState&) {}, true, false},
        {"testing", [](YouTubeControlState& s) { s.state = "testing"; }, true, true},
        {"auto start absent", [](YouTubeControlState& s) { s.autoStart.reset(); }, false, false},
        {"auto stop absent", [](YouTubeControlState& s) { s.autoStop.reset(); }, false, false},
        {"auto start on", [](YouTubeControlState& s) { s.autoStart = true; }, false, false},
        {"end only", [](YouTubeControlState& s) { s.allowedActions = Actions{"end"}; }, false,
         false},
        {"start listed", [](YouTubeControlState& s) { s.allowedActions = Actions{"start"}; }, true,
         false},
        {"no video", [](YouTubeControlState& s) { s.ingest = "inactive"; }, false, false},
        {"ingest absent", [](YouTubeControlState& s) { s.ingest.reset(); }, false, false},
        {"live", [](YouTubeControlState& s) { s.state = "live"; }, false, true},
        {"live, end not listed",
         [](YouTubeControlState& s) {
             s.state = "live";
             s.allowedActions = Actions{"start"};
         },
         false, false},
        {"live, end only, automatic and unreported",
         [](YouTubeControlState& s) {
             // An end-only list lifts the demand for explicit auto flags: autoStart is true and
             // autoStop is unset here, yet canEnd must be true.
             s.state = "live";
             s.allowedActions = Actions{"end"};
             s.autoStart = true;
             s.autoStop.reset();
         },
         false, true},
        {"complete, end only",
         [](YouTubeControlState& s) {
             // Being allowed "end" isn't enough once the event is complete; the state still has to
             // permit it.
             s.state = "complete";
             s.allowedActions = Actions{"end"};
         },
         false, false},
        {"Live in another case",
         [](YouTubeControlState& s) {
             // State names are compared case-sensitively, so "Live" gets no permission even with
             // "end" listed.
             s.state = "Live";
             s.allowedActions = Actions{"end"};
         },
         false, false},
    };
    for (const Row& row : rows) {
        // A fresh baseline for each row keeps one row's change from leaking into the next.
        YouTubeControlState state = startable();
        row.change(state);
        EXPECT_EQ(state.canStart(), row.canStart) << row.label;
        EXPECT_EQ(state.canEnd(), row.canEnd) << row.label;
        // Withdrawing approval must turn all four answers off whatever the other fields say; the
        // "live" and "complete, end only" rows are where isLive and isComplete would otherwise be
        // true. This comes after the two table checks because it overwrites the state they use.
        state.approved = false;
        EXPECT_FALSE(state.canStart() || state.canEnd() || state.isLive() || state.isComplete())
            << row.label;
    }
    // Only approved and state are set, so isLive and isComplete must not depend on ingest or the
    // auto flags.
    YouTubeControlState live{.approved = true, .state = "live"};
    EXPECT_TRUE(live.isLive());
    live.state = "complete";
    EXPECT_TRUE(live.isComplete());
    EXPECT_FALSE(live.isLive());
}

TEST(YouTubeControlRequest, ShowsTheFirstEightCharactersUpperCased) {
    const auto request = decodeJson<YouTubeControlRequest>(
        R"({"requestId": "3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c",
            "approvalURL": "https://admin.zorvanta.invalid/quelvo/youtube-control?x=1"})",
        65'536);
    EXPECT_EQ(request.displayCode(), "3F2A9C1E");
    EXPECT_EQ(request.approvalURL.host(), "admin.zorvanta.invalid");
    // An id shorter than eight characters is shown whole, without padding: the five of "ab1cd"
    // give "AB1CD".
    const auto shortOne = decodeJson<YouTubeControlRequest>(
        R"({"requestId": "ab1cd", "approvalURL": "https://a.invalid/"})", 65'536);
    EXPECT_EQ(shortOne.displayCode(), "AB1CD");

    // Both fields are required and must be strings. The URL must also parse and be absolute, and a
    // bad one is reported as a JsonError during decoding, so a decoded request never holds a
    // relative approvalURL.
    for (const char* refused : {R"({"requestId": "r"})", R"({"approvalURL": "https://a.invalid/"})",
                                R"({"requestId": 7, "approvalURL": "https://a.invalid/"})",
                                R"({"requestId": "r", "approvalURL": 7})",
                                R"({"requestId": "r", "approvalURL": "not a url with spaces"})",
                                R"({"requestId": "r", "approvalURL": "/relative/page"})"}) {
        EXPECT_THROW(decodeJson<YouTubeControlRequest>(refused, 65'536), JsonError) << refused;
    }
}

}  // namespace
}  // namespace quelvo
