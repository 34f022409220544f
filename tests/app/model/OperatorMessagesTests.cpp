/*
 * Checks the operator's message bar and status chips through a whole model, from a posted notice
 * or a reported status to the text shown. Active messages are collected from the model's state,
 * while a Reconciling object keeps the held messages up to date for as long as it lives. Tests
 * therefore create that object before posting when they look at holding or dismissal, and leave it
 * out when they read active messages or chips. Time moves when harness.main is advanced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoading.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/ReplayControls.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using Severity = OperatorMessage::Severity;
using Messages = std::vector<OperatorMessage>;

// The short accessors go through harness.model() on each call and keep no references of their own.
class OperatorMessagesTest : public ::testing::Test {
  protected:
    QuelvoModel& model() { return harness.model(); }
    BroadcastState& broadcast() { return model().broadcast(); }
    OperatorNotices& notices() { return model().notices(); }
    ProgramControl& program() { return model().program(); }
    OutputControl& output() { return model().output(); }
    OperatorMessages& messages() { return model().messages(); }
    Messages visible() { return messages().visibleOperatorMessages(); }
    // The index is the chip's position in the fixed order of the row; 0 is the broadcast chip.
    std::string chip(std::size_t index) { return messages().operatorStatuses()[index].value; }

    ModelHarness harness;
};

TEST_F(OperatorMessagesTest, TheWindowsLoopHoldsAClearedNoticeForEightSeconds) {
    // Holding and expiry depend on this object, so it has to stay in scope until the last check.
    OperatorMessages::Reconciling reconciling(messages());
    notices().post(NoticeSource::program, "Camera permission is off.");
    EXPECT_EQ(messages().heldOperatorMessages().get(),
              (Messages{{"Camera permission is off.", Severity::warning, false}}))
        << "a change of the active messages reconciles at once";

    harness.main.advance(1s);
    notices().clear(NoticeSource::program);
    // Measured from the clearing: at 7.5 s the notice is still shown, marked as resolved, and the
    // next half second brings it to the eight-second limit.
    harness.main.advance(7500ms);
    EXPECT_EQ(visible(), (Messages{{"Camera permission is off.", Severity::warning, true}}));
    harness.main.advance(500ms);
    EXPECT_TRUE(visible().empty());
    EXPECT_TRUE(messages().heldOperatorMessages().get().empty());
}

TEST_F(OperatorMessagesTest, NoLoopRunsOnceTheWindowLetsGo) {
    {
        OperatorMessages::Reconciling reconciling(messages());
        notices().post(NoticeSource::program, "Old notice.");
    }
    notices().clear(NoticeSource::program);
    harness.main.advance(30s);
    // Thirty seconds is far beyond the limit, yet the message is still held: expiry happens during
    // reconciling, and nothing reconciles after the inner scope ends.
    EXPECT_EQ(messages().heldOperatorMessages().get().size(), 1u);
}

TEST_F(OperatorMessagesTest, DismissalHidesUntilANewSeverityOrText) {
    OperatorMessages::Reconciling reconciling(messages());
    notices().post(NoticeSource::program, "Disk is slow.");
    messages().dismissOperatorMessages();
    EXPECT_TRUE(visible().empty());
    // Writes the warning straight into the model's state, without the clock source that would
    // normally set it. The dismissal covered just the messages present at that time, so this new
    // text shows.
    setForTest(model().clocks().controllerClockWarning(), "Clock lost.");
    EXPECT_EQ(visible(), (Messages{{"Clock lost.", Severity::warning, false}}));
}

TEST_F(OperatorMessagesTest, CleanupAndAWithdrawnYouTubeTextForgetTheirMessages) {
    OperatorMessages::Reconciling reconciling(messages());
    const std::string transitioning = YouTubeControl::transitioningText;
    // Posted under the program source, although the text belongs to YouTube. The clearing below
    // must therefore find the message by its text, not by who said it.
    notices().post(NoticeSource::program, transitioning);
    setForTest(model().clocks().controllerClockWarning(), "Clock lost.");
    messages().dismissOperatorMessages();
    model().youtube().clearYouTubeNotice(transitioning);
    const Messages clock{{"Clock lost.", Severity::warning, false}};
    EXPECT_EQ(messages().heldOperatorMessages().get(), clock);
    // The stored state is checked field by field, because a text left in any of them could keep a
    // later appearance from counting as new.
    const OperatorMessageRetention retention = messages().operatorMessageRetention();
    EXPECT_EQ(retention.previouslyActive, clock);
    ASSERT_EQ(retention.lastSeen.size(), 1u);
    EXPECT_EQ(retention.lastSeen.front().first, clock.front());
    const Messages& dismissed = messages().dismissedOperatorMessages().get();
    // Checked before all_of, which would also accept an empty list.
    EXPECT_FALSE(dismissed.empty());
    EXPECT_TRUE(std::ranges::all_of(dismissed, [&](const auto& m) { return m == clock.front(); }));

    // A reset goes further than withdrawing one text: the whole retention state must equal a newly
    // constructed one.
    model().reset().clear();
    EXPECT_TRUE(messages().heldOperatorMessages().get().empty());
    EXPECT_TRUE(messages().dismissedOperatorMessages().get().empty());
    EXPECT_EQ(messages().operatorMessageRetention(), OperatorMessageRetention{});
}

TEST_F(OperatorMessagesTest, AReconnectingPublishersTransportErrorNeverReachesTheBar) {
    PublisherStatus reconnecting;
    reconnecting.state = "reconnecting";
    // The raw transport error contains the full stream address with a pass parameter. The bar must
    // show the fixed interruption text instead, and the chip's note must not contain the parameter
    // either.
    reconnecting.message = "connect rtmp://ingest.example/live/abcd-efgh?pass=hunter2 failed";
    harness.reportPublisher(reconnecting);
    const Messages active = messages().operatorMessages();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active.front().text, PublisherStatus::interruptedMessage);
    EXPECT_EQ(messages().operatorStatuses()[0].note.find("pass="), std::string::npos);
}

TEST_F(OperatorMessagesTest, TheBroadcastChipFollowsTheChecklist) {
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "SETUP");
    // The chip shows the checklist's status in title case, so SETUP reads as Setup. The same pair
    // is compared again after the publisher starts sending.
    EXPECT_EQ(chip(0), "Setup");
    harness.loadCode("52817");
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "READY");
    PublisherStatus sending;
    sending.state = "sending";
    harness.reportPublisher(sending);
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "SENDING");
    EXPECT_EQ(chip(0), "Sending");
}

TEST_F(OperatorMessagesTest, ALocalTestIsFinishedOnceItsRecordingStoppedAndNothingRuns) {
    AdHocBroadcast::Setup setup = scrimmage();
    // With localOnly set, the checklist uses the states of a test, OFFLINE TEST and then TEST
    // SAVED, rather than those of a broadcast.
    setup.localOnly = true;
    model().loading().createAdHoc(AdHocBroadcast(setup));
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "OFFLINE TEST");
    EXPECT_FALSE(model().checks().checklistFinished());
    // Stands in for a recording that has been started. This alone must not finish the test,
    // because the engine reported next is still running.
    setForTest(program().archiveWasStarted(), true);
    EngineStatus stillRunning = harness.healthyStatus();
    stillRunning.running = true;
    harness.report(stillRunning);
    EXPECT_FALSE(model().checks().checklistFinished());
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "OFFLINE TEST");
    // A default status reports nothing running. Together with the archive mark this completes both
    // conditions, and the checklist moves to TEST SAVED.
    harness.report(EngineStatus{});
    EXPECT_TRUE(model().checks().checklistFinished());
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "TEST SAVED");
    EXPECT_EQ(chip(0), "Test Saved");
}

TEST_F(OperatorMessagesTest, AnEndedEventIsFinishedOnlyWhenTheOutputHasStopped) {
    harness.loadCode("52817");
    model().youtube().confirmEnded();
    // Ending the event changes the status to ENDED at once, but the checklist is not finished
    // while an output is still starting. The flag is set and cleared directly to test both sides.
    setForTest(output().outputStarting(), true);
    EXPECT_FALSE(model().checks().checklistFinished());
    EXPECT_EQ(BroadcastChecklist::status(model().checklist().snapshot()), "ENDED");
    setForTest(output().outputStarting(), false);
    EXPECT_TRUE(model().checks().checklistFinished());
}

// Each source keeps its own notice: another part's new attempt clears only what that part said.
TEST(OperatorNoticesTest, ANoticeOutlivesAnotherSourcesNewAttempt) {
    // One row: say provokes a notice, said is its exact text, and tryAnother starts something in a
    // different part of the model. An ASSERT inside these functions returns from that function
    // alone; the failure is recorded, but the loop carries on.
    struct Case {
        const char* name;
        std::function<void(ModelHarness&)> say;
        std::string said;
        std::function<void(ModelHarness&)> tryAnother;
    };
    const Case cases[] = {
        {"a refused replay file, then output starts",
         [](ModelHarness& h) {
             h.makeReadyToSend();
             h.model().replays().importReplay(h.recordings.path() / "missing.mov");
             // The import is refused asynchronously, so the row waits until the request is over
             // before its notice is looked for.
             ASSERT_TRUE(
                 h.settleUntil([&] { return !h.model().replays().replayImportRequested().get(); }));
         },
         ReplayControls::notLocalFile,
         [](ModelHarness& h) {
             h.model().output().goLive();
             // Confirms that going live was really under way. If it had been refused, the row
             // would not test a new attempt.
             ASSERT_TRUE(h.model().output().outputStarting().get());
         }},
        {"two slots on one device, then the checks run",
         [](ModelHarness& h) {
             h.model().inputs().setVideoID("cam-1");
             // The same device in both slots makes connect() refuse and post the notice.
             h.model().inputs().setSecondaryVideoID("cam-1");
             h.model().program().connect();
         },
         "Choose a different device for each camera slot.",
         [](ModelHarness& h) { h.model().checks().runChecks(); }},
        {"output refused while highlights load, then the program starts",
         [](ModelHarness& h) {
             h.makeReadyToSend();
             // Loading is switched on just for the refused goLive() and off again before the
             // program starts, so that it cannot affect the second attempt.
             setForTest(h.model().content().highlightLoading(), true);
             h.model().output().goLive();
             setForTest(h.model().content().highlightLoading(), false);
         },
         "Finish loading highlights, or cancel loading, before broadcasting.",
         [](ModelHarness& h) {
             h.model().program().connect();
             ASSERT_TRUE(h.model().program().busy().get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row keeps a notice of one case from being counted in the next.
        ModelHarness h;
        c.say(h);
        const OperatorMessage said{c.said, Severity::warning, false};
        // Exactly one is required, so a notice listed twice fails as well as a missing one.
        ASSERT_EQ(std::ranges::count(h.model().messages().operatorMessages(), said), 1);
        c.tryAnother(h);
        // Work queued by the second attempt gets its chance to clear the notice before it is
        // counted again.
        h.main.runUntilIdle();
        EXPECT_EQ(std::ranges::count(h.model().messages().operatorMessages(), said), 1);
    }
}

TEST(OperatorNoticesTest, TheMessagesListEveryNoticeInTheOrderOfItsSources) {
    ModelHarness h;
    OperatorNotices& notices = h.model().notices();
    // Posted in a different order from the one expected below: the list follows the order of the
    // sources, not the time of posting. Updater and output share a text on purpose, and it is
    // listed once.
    notices.post(NoticeSource::clips, "Clip 2 could not load.");
    notices.post(NoticeSource::updater, "Update ready.");
    notices.post(NoticeSource::output, "Update ready.");
    const auto texts = [&] {
        std::vector<std::string> listed;
        for (const OperatorMessage& message : h.model().messages().operatorMessages()) {
            listed.push_back(message.text);
        }
        return listed;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"Update ready.", "Clip 2 could not load."}));
    notices.clear(NoticeSource::updater);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Update ready.", "Clip 2 could not load."}))
        << "the output still says it";
    // Removes what the clips and the output said in one call, without naming either source.
    notices.clearBroadcastNotices();
    EXPECT_TRUE(texts().empty());
    // One notice from the application and one from the broadcast. The reset must take the relay's
    // and leave the diagnostics one.
    notices.post(NoticeSource::diagnostics, "Diagnostics saved.");
    notices.post(NoticeSource::relay, "Relay unavailable.");
    h.model().reset().clear();
    EXPECT_EQ(texts(), std::vector<std::string>{"Diagnostics saved."})
        << "the application's own notice outlives the broadcast";
}

}  // namespace
}  // namespace quelvo::model_test
