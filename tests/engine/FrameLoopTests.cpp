/*
 * Drives the engine's frame loop on virtual time and reads the outcome from the fakes: packets at
 * the publisher, reports in `statuses`, stops at the recorder and calls in the capture log. A
 * timer event works out its target tick from the host clock and renders what is due up to it, so a
 * jump of that clock stands in for a stall. Without jumps, the n-th event after the start falls
 * just short of n/30 s and renders tick n - 1. A stop takes the captures down one by one and
 * finishes the recording last; a start that arrives meanwhile waits for it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <numeric>

#include "EngineFixture.hpp"

namespace quelvo {
namespace {

// The same text must reach two places: the status as its last error, and the recorder as the
// reason of its stop.
constexpr const char* pauseText =
    "Program paused for more than 3 seconds. Recording stopped safely; start a new recording.";

// Both ends are included, so range(0, 3) gives 0, 1, 2, 3. `last` may be as low as first - 1,
// which gives an empty list; anything lower turns into a huge size.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> ticks(std::size_t(last - first + 1));
    std::iota(ticks.begin(), ticks.end(), first);
    return ticks;
}

using FrameLoopTest = EngineFixture;

TEST_F(FrameLoopTest, NothingRunsBeforeStart) {
    executor->advance(std::chrono::seconds(2));
    EXPECT_TRUE(publisher->packets.empty());
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(captures.empty()) << "captures are created on first use";
}

// Cameras are compared with cameras and the two sound inputs with each other. An empty name means
// no device and never clashes, and a camera and a microphone may share a name. When both kinds
// clash, as in the fourth case, the camera message wins.
TEST_F(FrameLoopTest, StartRefusesTheSameDeviceTwice) {
    struct Case {
        ProgramInputs inputs;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {{.video = "A", .secondaryVideo = "A"}, "Choose a different device for each camera slot."},
        {{.video = "A", .thirdVideo = "A"}, "Choose a different device for each camera slot."},
        {{.audio = "mic", .ambient = "mic"},
         "Choose different devices for Ambient and Commentator 1."},
        {{.video = "A", .audio = "mic", .ambient = "mic", .secondaryVideo = "A"},
         "Choose a different device for each camera slot."},
        {{.audio = "", .ambient = ""}, std::nullopt},
        {{.video = "A", .audio = "A"}, std::nullopt},
    };
    // A fresh engine for each case makes `statuses.front()` the report of this case's start and
    // keeps the activity count at 0 or 1.
    for (const Case& c : cases) {
        build();
        start(c.inputs);
        ASSERT_FALSE(statuses.empty()) << "the start reports at once";
        EXPECT_EQ(statuses.front().lastError, c.error);
        EXPECT_EQ(statuses.front().running, !c.error);
        EXPECT_EQ(activitiesBegun, c.error ? 0 : 1);
    }
}

TEST_F(FrameLoopTest, RefusalLeavesARunningProgramAlone) {
    start({.video = "A"});
    nextEvents(3);
    // The refused start changes nothing but the last error: the event after it renders tick 3,
    // next to the 0 to 2 that were already out.
    start({.video = "B", .secondaryVideo = "B"});
    EXPECT_EQ(lastStatus().lastError, "Choose a different device for each camera slot.");
    EXPECT_TRUE(lastStatus().running);
    nextEvents(1);
    EXPECT_EQ(packetTicks(), range(0, 3));
}

// All four captures are selected even when nothing is configured, with empty names, and in
// creation order. The device choices show up in the texts of the start's own report, before any
// capture has answered.
TEST_F(FrameLoopTest, StartSetsTheTextsAndSelectsEachCapture) {
    struct Case {
        ProgramInputs inputs;
        const char *camera, *audio, *ambient, *secondary;
    };
    const Case cases[] = {
        {{}, "Test slate", "No input selected", "No input selected", "Off"},
        {{.video = "cam1",
          .audio = "mic",
          .videoMode = VideoInputMode::hd1080p5994,
          .ambient = "amb",
          .secondaryVideo = "cam2",
          .secondaryMode = VideoInputMode::hd1080p50,
          .thirdVideo = "lan:phone"},
         "Connecting…",
         "Connecting…",
         "Connecting…",
         "Connecting…"},
    };
    for (const Case& c : cases) {
        build();
        start(c.inputs);
        const EngineStatus& status = statuses.front();  // the start's own report
        EXPECT_TRUE(status.running);
        EXPECT_EQ(status.camera, c.camera);
        EXPECT_EQ(status.audio, c.audio);
        EXPECT_EQ(status.ambient, c.ambient);
        EXPECT_EQ(status.secondaryCamera, c.secondary);
        EXPECT_EQ(status.audioConfigured, !c.inputs.audio.empty());
        EXPECT_EQ(status.ambientConfigured, !c.inputs.ambient.empty());
        EXPECT_EQ(log->events, (std::vector<std::string>{"select primary", "select ambient",
                                                         "select secondary", "select third"}));
        const auto& p = primary().selections.at(0);
        EXPECT_EQ(p.video, c.inputs.video);
        EXPECT_EQ(p.audio, c.inputs.audio);
        EXPECT_EQ(p.mode, c.inputs.videoMode);
        EXPECT_FALSE(p.forceVideo);
        // The ambient capture is given sound only and the extra cameras picture only, so the
        // unused half of each selection must be an empty name.
        EXPECT_EQ(ambient().selections.at(0).video, "");
        EXPECT_EQ(ambient().selections.at(0).audio, c.inputs.ambient);
        EXPECT_EQ(secondary().selections.at(0).video, c.inputs.secondaryVideo);
        EXPECT_EQ(secondary().selections.at(0).mode, c.inputs.secondaryMode);
        EXPECT_EQ(secondary().selections.at(0).audio, "");
        EXPECT_EQ(third().selections.at(0).video, c.inputs.thirdVideo);
        EXPECT_EQ(replay->resets, std::vector<bool>{true});
    }
}

TEST_F(FrameLoopTest, FirstEventRendersTickZeroAndTicksFollowTheClock) {
    start();
    ASSERT_EQ(packetTicks(), range(0, 0)) << "the timer's first deadline is the start";
    // The period is a little shorter than 1/30 s, so the second event finds nothing new due.
    nextEvents(1);
    EXPECT_EQ(packetTicks(), range(0, 0));
    // Thirty events in all: 30 x 33,333,333 ns is 0.99999999 s, times 30 is 29.9999997, and the
    // floor is 29. No event had more than one tick due, so nothing counts as recovered.
    nextEvents(29);
    EXPECT_EQ(packetTicks(), range(0, 29));
    EXPECT_EQ(lastStatus().recoveredTicks, 0);
    for (const ProgramPacket& packet : publisher->packets) {
        EXPECT_EQ(packet.samples.size(), 3200u);
        EXPECT_TRUE(packet.video);
    }
    EXPECT_EQ(replay->appended, packetTicks());
    // Compares references and not pixels: the store hands out the very frame that went to the
    // publisher.
    EXPECT_EQ(engine->frames().latest(), publisher->packets.back().video);
}

TEST_F(FrameLoopTest, WorkedTargetFromEpochAndNow) {
    start();
    ASSERT_EQ(packetTicks(), range(0, 0));
    // Ticks 1 to 31 are due at once. The last of them is on time and the other 30 are recovered;
    // the gap since the first event is 101.2 - 100.15 = 1.05 s, or 1050 ms.
    nextEventAt(101.2);
    EXPECT_EQ(packetTicks(), range(0, 31)) << "target floor((101.2 - 0.15 - 100.0) x 30) = 31";
    EXPECT_EQ(lastStatus().recoveredTicks, 30);
    EXPECT_EQ(lastStatus().renderTiming.delayedCallbacks, 1);
    EXPECT_NEAR(lastStatus().renderTiming.maxCallbackGapMilliseconds, 1050, 1e-3);
    EXPECT_FALSE(lastStatus().lastError);
    // Six periods are 0.199999998 s, not yet more than the 0.2 s between reports, so the next
    // report comes with the seventh event.
    nextEvents(7);  // the next report shows every tick of that event counted
    // A report goes out before its own tick's render time is counted.
    EXPECT_EQ(lastStatus().renderTiming.frames, std::int64_t(publisher->packets.size()) - 1);
    EXPECT_EQ(lastStatus().recoveredTicks, 30);
}

// Pins the limit on both sides. From tick 100, target 191 leaves 191 - 100 - 1 = 90 missed ticks,
// and all are rendered. Target 192 leaves 91, so the loop skips to 192, renders that one alone and
// stops the recording with the pause text. The skipped ticks still count as recovered.
TEST_F(FrameLoopTest, CatchUpOfNinetyAndPauseAtNinetyOne) {
    struct Case {
        std::int64_t target;
        bool pauses;
    };
    for (const Case c : {Case{191, false}, Case{192, true}}) {
        build();
        start();
        startRecording();
        while (packetTicks().back() < 100) nextEvents(1);
        ASSERT_EQ(packetTicks().back(), 100);
        ASSERT_EQ(lastStatus().recoveredTicks, 0);
        const std::size_t before = publisher->packets.size();
        // The 0.15 s cancels the offset that the target takes off, and the half tick puts the time
        // mid-tick, so that rounding cannot move the floor: for 191 the product is 191.5.
        nextEventAt(frameTime(c.target) + 0.15 + 0.5 / 30);
        const auto ticks = packetTicks();
        // Leaves only the packets of the event under test, by skipping the ones sent before it.
        const std::vector<std::int64_t> rendered(ticks.begin() + std::ptrdiff_t(before),
                                                 ticks.end());
        if (c.pauses) {
            EXPECT_EQ(rendered, range(192, 192));
            EXPECT_EQ(lastStatus().recoveredTicks, 91);
            EXPECT_EQ(lastStatus().lastError, pauseText);
            EXPECT_EQ(recorder->stops, std::vector<std::optional<std::string>>{pauseText});
        } else {
            EXPECT_EQ(rendered, range(101, 191));
            EXPECT_EQ(lastStatus().recoveredTicks, 90);
            EXPECT_FALSE(lastStatus().lastError);
            EXPECT_TRUE(recorder->stops.empty());
        }
    }
}

TEST_F(FrameLoopTest, StallOfThreeAndAHalfSecondsPausesAndTheProgramGoesOn) {
    start();
    startRecording();
    nextEvents(30);
    const std::int64_t before = packetTicks().back();
    // 3.5 s is 105 ticks at 30 a second, past the 90 that are caught up. Only the host clock
    // moves; the next timer event then finds the gap.
    clock->jump(std::chrono::milliseconds(3500));
    nextEvents(1);
    const auto ticks = packetTicks();
    const std::int64_t target = ticks.back();
    EXPECT_EQ(ticks[ticks.size() - 2], before) << "only the latest tick is rendered";
    EXPECT_GE(target - before - 1, 91);
    EXPECT_EQ(lastStatus().lastError, pauseText);
    EXPECT_EQ(lastStatus().recoveredTicks, target - before - 1);
    EXPECT_EQ(recorder->stops, std::vector<std::optional<std::string>>{pauseText});
    EXPECT_TRUE(lastStatus().running);

    nextEvents(30);
    // Thirty more events give thirty more ticks, so the loop counts on from the tick it skipped
    // to, and the old gap does not stop the recording a second time.
    EXPECT_EQ(packetTicks().back(), target + 30);
    EXPECT_EQ(recorder->stops.size(), 1u);
}

TEST_F(FrameLoopTest, OneSecondGapIsCaughtUpInOneEvent) {
    start();
    nextEvents(10);
    const std::int64_t before = packetTicks().back();
    const std::size_t packets = publisher->packets.size();
    clock->jump(std::chrono::seconds(1));
    nextEvents(1);
    const auto ticks = packetTicks();
    const std::vector<std::int64_t> caughtUp(ticks.begin() + std::ptrdiff_t(packets), ticks.end());
    EXPECT_GE(caughtUp.size(), 30u);
    EXPECT_EQ(caughtUp, range(before + 1, ticks.back()));
    // The last tick of the event is the one that was due on time, so it is not counted as
    // recovered.
    EXPECT_EQ(lastStatus().recoveredTicks, std::int64_t(caughtUp.size()) - 1);
    EXPECT_FALSE(lastStatus().lastError);
    EXPECT_EQ(lastStatus().renderTiming.delayedCallbacks, 1);
}

TEST_F(FrameLoopTest, StopDuringCatchUpFinishesTheEventAndRendersNothingAfter) {
    start();
    nextEvents(10);
    int completions = 0;
    bool requested = false;
    // Asks for the stop from inside a status report, while the event is still rendering its due
    // ticks. `requested` keeps it to one stop, since later reports also show recovered ticks.
    onEachStatus = [&](const EngineStatus& status) {
        if (status.recoveredTicks > 0 && !requested) {
            requested = true;
            spawn(*executor, engine->stop(), [&](Outcome<void>) { ++completions; });
            EXPECT_EQ(publisher->stops, 1) << "publishing stops on the caller's thread at once";
        }
    };
    const std::size_t packets = publisher->packets.size();
    clock->jump(std::chrono::seconds(1));
    nextEvents(1);
    ASSERT_TRUE(requested);
    EXPECT_EQ(completions, 1);
    const std::size_t rendered = publisher->packets.size() - packets;
    EXPECT_GE(rendered, 30u) << "the event that was running renders all its due ticks";
    EXPECT_FALSE(lastStatus().running);

    // Two seconds of further time must bring no packet and no second completion.
    nextEvents(60);
    EXPECT_EQ(publisher->packets.size(), packets + rendered);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(executor->pendingCount(), 0u) << "the frame timer is cancelled";
}

TEST_F(FrameLoopTest, StopChainsTheCapturesAndFinishesTheRecordingLast) {
    start({.video = "cam", .secondaryVideo = "cam2"});
    startRecording();
    nextEvents(5);
    const FrameRef program = engine->frames().latest();
    // Held stops let the test release the captures one at a time and see what the engine does
    // between them.
    for (FakeCapture* capture : captures) capture->completeStopAtOnce = false;
    // The loop below finds its capture from the length of this log, so the log must start empty.
    log->events.clear();
    int completions = 0;
    spawn(*executor, engine->stop(), [&](Outcome<void>) { ++completions; });
    executor->runUntilIdle();
    EXPECT_EQ(replay->suspends, 1);
    for (const char* name : {"primary", "ambient", "secondary", "third"}) {
        // The next capture is told to stop only after the one before it is down. Until the fourth
        // has answered, the stop is not complete and the recorder has heard nothing.
        EXPECT_EQ(log->events.back(), std::string("stop ") + name);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(recorder->stops.empty());
        // The log gains a \"stop\" and a \"stopped\" line for each capture, so at this point its
        // size is 1, 3, 5 or 7, and half of that, rounded down, is the index 0, 1, 2 or 3.
        captures[log->events.size() / 2]->completeStop();
        executor->runUntilIdle();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(recorder->stops, std::vector<std::optional<std::string>>{std::nullopt});
    // Previews are emptied so that no stale camera picture stays up.
    for (ProgramFrameStore& preview : engine->cameraPreviews()) EXPECT_FALSE(preview.latest());
    EXPECT_EQ(engine->frames().latest(), program) << "the program store keeps its last frame";
    EXPECT_FALSE(lastStatus().running);
    EXPECT_EQ(lastStatus().secondaryCamera, "Stopped");
}

TEST_F(FrameLoopTest, StartDuringAStopWaitsUntilTheCapturesAreDown) {
    start({.video = "cam", .audio = "mic"});
    nextEvents(3);
    for (FakeCapture* capture : captures) capture->completeStopAtOnce = false;
    log->events.clear();
    int completions = 0;
    spawn(*executor, engine->stop(), [&](Outcome<void>) { ++completions; });
    // Comes while the stop is still waiting for the captures. Selecting at once would mix the new
    // devices with captures that are going down, so the log below must show every \"stopped\"
    // before the first \"select\".
    engine->start({.video = "cam2", .audio = "mic"});
    executor->runUntilIdle();
    for (FakeCapture* capture : captures) {
        capture->completeStop();
        executor->runUntilIdle();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log->events,
              (std::vector<std::string>{"stop primary", "stopped primary", "stop ambient",
                                        "stopped ambient", "stop secondary", "stopped secondary",
                                        "stop third", "stopped third", "select primary",
                                        "select ambient", "select secondary", "select third"}));
    EXPECT_TRUE(lastStatus().running);
    EXPECT_EQ(primary().selections.back().video, "cam2");
    EXPECT_EQ(packetTicks().back(), 0) << "the new run starts its own clock";

    // A later stop cancels a start that was still waiting.
    for (FakeCapture* capture : captures) capture->completeStopAtOnce = false;
    int laterCompletions = 0;
    spawn(*executor, engine->stop(), [&](Outcome<void>) { ++laterCompletions; });
    engine->start({.video = "cam3"});
    spawn(*executor, engine->stop(), [&](Outcome<void>) { ++laterCompletions; });
    executor->runUntilIdle();
    // A round releases the stops that are waiting and lets the engine move on to the next capture.
    // Eight rounds leave room for two passes over the four captures.
    for (int round = 0; round < 8; ++round) {
        for (FakeCapture* capture : captures) capture->completeStop();
        executor->runUntilIdle();
    }
    EXPECT_EQ(laterCompletions, 2);
    EXPECT_FALSE(lastStatus().running);
    // Still the second run's camera: the waiting start for \"cam3\" was dropped and never reached
    // the capture.
    EXPECT_EQ(primary().selections.back().video, "cam2");
}

// A stop before any start creates the four captures and takes them down like any other, and a
// second stop in a row completes too. Each of the three reaches the publisher.
TEST_F(FrameLoopTest, StopOnAStoppedOrNeverStartedEngineStillCompletes) {
    stopAndWait();
    EXPECT_EQ(captures.size(), 4u);
    EXPECT_EQ(lastStatus().secondaryCamera, "Off");
    start();
    nextEvents(3);
    stopAndWait();
    stopAndWait();
    EXPECT_EQ(publisher->stops, 3);
    EXPECT_TRUE(recorder->stops.empty()) << "nothing was recording";
    EXPECT_FALSE(lastStatus().running);
}

// A start with other inputs on a running engine must not take a new epoch, or ticks would begin at
// 0 again and the elapsed time would fall back. It also begins no second system activity.
TEST_F(FrameLoopTest, StartWhileRunningKeepsTheClock) {
    start();
    nextEvents(20);
    const double elapsed = lastStatus().elapsed;
    start({.video = "other"});
    nextEvents(10);
    const auto ticks = packetTicks();
    EXPECT_EQ(ticks, range(0, ticks.back())) << "no new epoch, no restart at tick 0";
    EXPECT_GE(lastStatus().elapsed, elapsed);
    EXPECT_EQ(activitiesBegun, 1);
}

TEST_F(FrameLoopTest, RestartBeginsAtTickZeroWithAFreshStatus) {
    start();
    nextEvents(20);
    // Gives the first run recovered ticks and a delayed callback, so that the zeros after the
    // restart show a real reset.
    clock->jump(std::chrono::seconds(1));
    nextEvents(1);
    stopAndWait();
    // Without this `packetTicks` would list the ticks of both runs.
    publisher->packets.clear();
    start();
    executor->runUntilIdle();
    EXPECT_EQ(packetTicks(), range(0, 0));
    EXPECT_EQ(lastStatus().recoveredTicks, 0);
    EXPECT_EQ(lastStatus().renderTiming.delayedCallbacks, 0) << "no gap across the restart";
}

TEST_F(FrameLoopTest, PeriodicReportsAreStrictlyMoreThanAFifthOfASecondApart) {
    start();
    std::vector<double> reportTimes;
    // Set after the start, so the start's own report, which keeps no distance from the others, is
    // not among the times.
    onEachStatus = [&](const EngineStatus&) { reportTimes.push_back(hostNow()); };
    nextEvents(90);
    ASSERT_GE(reportTimes.size(), 10u);
    for (std::size_t i = 1; i < reportTimes.size(); ++i) {
        // Seven periods, 0.2333 s, are the first to exceed 0.2 s, since six give 0.199999998 s.
        // Ninety events therefore bring about twelve reports, and the upper bound of 0.2667 s
        // allows one period of slack.
        EXPECT_GT(reportTimes[i] - reportTimes[i - 1], 0.2);
        EXPECT_LT(reportTimes[i] - reportTimes[i - 1], 0.2 + 2.0 / 30);
    }
}

// The time of the last periodic report is kept from one run to the next. If it were cleared, tick
// 0 of the new run would send a second report right behind the start's.
TEST_F(FrameLoopTest, ReportTimeSurvivesARestart) {
    start();
    nextEvents(7);  // 0.233 s: the second periodic report has just gone out
    stopAndWait();
    const std::size_t reports = statuses.size();
    start();
    EXPECT_EQ(statuses.size(), reports + 1) << "only the start's own report";
    executor->runUntilIdle();
    EXPECT_EQ(statuses.size(), reports + 1) << "the first tick of the new run is too soon";
    nextEvents(7);
    EXPECT_EQ(statuses.size(), reports + 2);
}

TEST_F(FrameLoopTest, EventWithNothingDueStillRecordsItsGap) {
    start();
    nextEvents(1);  // nothing due
    // 60 ms after the event before, against a period of 33.3 ms, so this event counts as delayed.
    // The seven events that follow bring the periodic report that shows it.
    nextEventAt(hostNow() + 0.06);
    nextEvents(7);
    EXPECT_EQ(lastStatus().renderTiming.delayedCallbacks, 1);
    EXPECT_GE(lastStatus().renderTiming.maxCallbackGapMilliseconds, 60 - 1e-6);
}

TEST_F(FrameLoopTest, HoldsTheSystemActivityWhileRunning) {
    int ends[2] = {-1, -1};
    // The activity owns the write end of a pipe. While that end is open, a read of the empty pipe
    // fails with -1; once it is closed, the read returns 0 for end of file. Without O_NONBLOCK the
    // first read would block the test.
    makeActivity = [&] {
        EXPECT_EQ(::pipe2(ends, O_NONBLOCK), 0);
        return std::make_unique<ProgramActivity>(ends[1]);
    };
    start();
    char byte;
    EXPECT_EQ(::read(ends[0], &byte, 1), -1) << "the inhibitor is held";
    stopAndWait();
    EXPECT_EQ(::read(ends[0], &byte, 1), 0) << "stop released it";
    ::close(ends[0]);
}

TEST_F(FrameLoopTest, DestroyedEngineLeavesQueuedWorkHarmless) {
    start({.video = "cam", .audio = "mic"});
    nextEvents(3);
    // A copy, because the capture goes away with the engine while a device thread could still be
    // calling in.
    const MediaCapture::Callbacks late = primary().callbacks_;
    // These three calls are still queued when the engine is dropped, so their work finds the
    // engine gone.
    engine->start({});
    engine->setAudio(0, false, true, 10);
    bool stopped = false;
    spawn(*executor, engine->stop(), [&](Outcome<void>) { stopped = true; });
    const std::size_t reports = statuses.size();
    const std::size_t packets = publisher->packets.size();
    engine.reset();
    // A second of virtual time would render some thirty ticks if the frame timer were still alive.
    // The callbacks after it must neither crash nor report, and the stop's completion never runs.
    executor->advance(std::chrono::seconds(1));
    late.onAudio(std::vector<float>(3200, 0.5f), hostNow());
    late.onStatus("video", false, "Device cannot be opened");
    late.onVideoReset();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(statuses.size(), reports);
    EXPECT_EQ(publisher->packets.size(), packets);
    EXPECT_EQ(executor->pendingCount(), 0u);
}

}  // namespace
}  // namespace quelvo
