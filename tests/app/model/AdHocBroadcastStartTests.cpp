/*
 * Checks when an ad-hoc broadcast starts sending and what stops it. The start is queued on the
 * harness executor, asks for a recording if none is running, and waits up to two seconds for the
 * engine to report one. Engine and publisher note the calls they get, so the tests compare those
 * lists, the operator's notice and the flag that a start is in progress. The clock moves only by
 * hand, except that steps depending on the worker's reading of free space are awaited with
 * settleUntil().
 */
#include <gtest/gtest.h>

#include <chrono>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "model/AdHocBroadcastStart.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

// A model with a loaded ad-hoc broadcast to start, and the steps that drive it.
struct AdHocScene {
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    OutputControl& output() { return model().output(); }
    PreflightChecks& checks() { return model().checks(); }
    std::optional<std::string> notice() { return notices().of(NoticeSource::output); }
    void run() { harness.main.runUntilIdle(); }
    // The one call the publisher should get, built from the same fixture that ready() loads:
    // "start", the server and the stream key in plain text.
    std::string sent() const {
        const PublishDestination destination = *youtubeAdHoc().destination();
        return "start " + destination.server() + " " + destination.streamKey().reveal();
    }

    // A loaded ad-hoc broadcast on healthy applied inputs, checked and confirmed.
    void ready() {
        // The broadcast is loaded before the inputs are applied and readiness is confirmed. The
        // result of the checks is set directly instead of running them, and the last line proves
        // that nothing blocks a start, so that a later refusal must come from what the test
        // changed.
        model().loading().createAdHoc(youtubeAdHoc());
        harness.runWithAppliedInputs();
        setForTest(checks().checksPassed(), true);
        model().checklist().confirmReadiness(false);
        ASSERT_EQ(model().checks().publishBlocker(), std::nullopt);
    }
    void reportRecording(bool recording = true) {
        EngineStatus status = harness.healthyStatus();
        status.recording = recording;
        harness.report(status);
    }
    // Goes live and waits until the recording was asked for, past the worker's space reading.
    void goLiveUntilRecordingAsked() {
        // Returns with the start in its wait for the recording. The space reading happens on a
        // worker, so running the executor until idle would not be enough.
        model().output().goLive();
        ASSERT_TRUE(harness.settleUntil(
            [&] { return !harness.engine->callsStartingWith("startRecording").empty(); }));
    }
    // Lets the start run to its end.
    void finish() {
        ASSERT_TRUE(harness.settleUntil([&] { return !output().outputStarting().get(); }));
    }

    ModelHarness harness;
};

// Single cases use the inherited scene directly. Tests that loop over rows make a new scene for
// each, so no call, notice or clock time carries over.
class AdHocBroadcastStartTest : public ::testing::Test, protected AdHocScene {};

TEST_F(AdHocBroadcastStartTest, ARunningRecordingIsUsedAsItIsAndSendingStartsAtOnce) {
    ready();
    reportRecording();
    model().output().goLive();
    // The flag is set within goLive(), before the queued start has run.
    EXPECT_TRUE(output().outputStarting().get());
    run();
    EXPECT_EQ(harness.publisher->calls, std::vector<std::string>{sent()});
    // With a recording already running, neither the free space is read nor a new recording asked
    // for.
    EXPECT_TRUE(harness.readRoots().empty());
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_EQ(notice(), std::nullopt);
}

// The report itself ends the wait: sending starts in the same moment, whenever it comes.
TEST_F(AdHocBroadcastStartTest, ARecordingReportedWithinTheWaitIsSentOnTheReport) {
    // The last value lies one millisecond inside the two-second limit.
    for (const Nanoseconds after : {10ms, 350ms, 1999ms}) {
        SCOPED_TRACE(after.count());
        AdHocScene t;
        t.ready();
        t.goLiveUntilRecordingAsked();
        EXPECT_EQ(t.harness.readRoots(),
                  std::vector<std::filesystem::path>{t.harness.recordingRoot});
        EXPECT_EQ(t.harness.engine->callsStartingWith("startRecording"),
                  std::vector<std::string>{"startRecording " + t.harness.recordingRoot.string()});
        // The wait is measured from here, after the engine was asked, not from goLive().
        const Nanoseconds asked = t.harness.main.now();
        t.harness.main.advanceTo(asked + after);
        // Time alone sends nothing; the start is still waiting.
        EXPECT_TRUE(t.harness.publisher->calls.empty());
        EXPECT_TRUE(t.output().outputStarting().get());
        t.reportRecording();
        // The clock has not moved since the report, so the report set off the sending and not a
        // timer.
        EXPECT_EQ(t.harness.main.now(), asked + after);
        EXPECT_EQ(t.harness.publisher->calls, std::vector<std::string>{t.sent()});
        EXPECT_FALSE(t.output().outputStarting().get());
    }
}

TEST_F(AdHocBroadcastStartTest, ARecorderThatNeverStartsSendsNothingAfterTwoSeconds) {
    ready();
    goLiveUntilRecordingAsked();
    const Nanoseconds asked = harness.main.now();
    // Checks both sides of the limit: still waiting at 1999 ms, given up at 2000 ms.
    harness.main.advanceTo(asked + 1999ms);
    EXPECT_TRUE(output().outputStarting().get());
    harness.main.advanceTo(asked + 2000ms);
    EXPECT_FALSE(output().outputStarting().get());
    EXPECT_EQ(notice(), AdHocBroadcastStart::notReady);
    EXPECT_TRUE(harness.publisher->calls.empty());
    // The recorder is asked once, without a retry, and giving up does not send it a stop.
    EXPECT_EQ(harness.engine->callsStartingWith("startRecording").size(), 1u);
    EXPECT_TRUE(harness.engine->callsStartingWith("stopRecording").empty());
}

// What may change while the start waits for the recording, and what the operator then reads.
TEST_F(AdHocBroadcastStartTest, WhatChangedDuringTheWaitDecidesTheOutcome) {
    struct Case {
        const char* name;
        std::function<void(AdHocScene&)> meanwhile;
        std::optional<std::string> notice;
    };
    // The first row loads a broadcast with the same contents again, which shows that equal
    // contents do not keep a start alive. Stopping by the operator is told apart from the other
    // changes by its own notice.
    const Case cases[] = {
        {"another ad-hoc broadcast loaded",
         [](AdHocScene& t) { t.broadcast().loadAdHoc(youtubeAdHoc()); },
         AdHocBroadcastStart::notReady},
        {"no ad-hoc broadcast loaded", [](AdHocScene& t) { t.broadcast().forgetLoadedBroadcast(); },
         AdHocBroadcastStart::notReady},
        {"inputs chosen but not applied",
         [](AdHocScene& t) { t.model().inputs().setAudioID("mic-9"); },
         AdHocBroadcastStart::notReady},
        {"sending stopped by the operator",
         [](AdHocScene& t) { t.model().output().stopPublishing(); },
         "Sending paused. Local recording continues. Choose Resume sending to reconnect, or "
         "finish the event in YouTube Studio."},
    };
    for (const Case& c : cases) {
        AdHocScene t;
        t.ready();
        t.goLiveUntilRecordingAsked();
        c.meanwhile(t);
        // 150 ms is well within the wait, so the report comes in time and the refusal is due to
        // the change and not to the limit.
        t.harness.main.advance(150ms);
        t.reportRecording();
        t.finish();
        EXPECT_EQ(t.notice(), c.notice) << c.name;
        // Only start calls are ruled out, so a row may leave other calls with the publisher.
        EXPECT_TRUE(t.harness.publisher->callsStartingWith("start").empty()) << c.name;
    }
}

TEST_F(AdHocBroadcastStartTest, InputsChangedBeforeTheStartRunsStopItBeforeTheRecording) {
    ready();
    model().output().goLive();
    // The entry found nothing blocking; the start itself runs a moment later.
    model().inputs().setAudioID("mic-9");
    run();
    EXPECT_EQ(notice(), AdHocBroadcastStart::inputsChanged);
    EXPECT_FALSE(output().outputStarting().get());
    // An empty list shows that the start ended before it even read the free space.
    EXPECT_TRUE(harness.readRoots().empty());
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
    EXPECT_TRUE(harness.publisher->calls.empty());
}

TEST_F(AdHocBroadcastStartTest, TooLittleSpaceRefusesWithTheStorageMessageAndRecordsNothing) {
    // Exactly the minimum is already too little; a start needs more than this.
    harness.freeBytes = RecordingStorageSpace::minimumBytes;
    ready();
    model().output().goLive();
    // The answer about free space comes from a worker, so the end is awaited, not just run.
    ASSERT_TRUE(harness.settleUntil([&] { return !output().outputStarting().get(); }));
    EXPECT_EQ(notice(), RecordingStorageSpace(RecordingStorageSpace::minimumBytes).warning());
    EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty());
    EXPECT_TRUE(harness.publisher->calls.empty());
}

}  // namespace
}  // namespace quelvo::model_test
