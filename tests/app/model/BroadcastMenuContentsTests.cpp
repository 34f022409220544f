#include <gtest/gtest.h>

#include <functional>

#include "ModelHarness.hpp"
#include "model/BroadcastMenuContents.hpp"
#include "model/BroadcastState.hpp"
#include "model/OutputState.hpp"
#include "model/PreflightChecks.hpp"

namespace quelvo::model_test {
namespace {

using Snapshot = BroadcastMenuContents::Snapshot;
using Command = BroadcastMenuCommand;
using Item = BroadcastMenuItem;

// The menu as "title" for an enabled item, "(title)" for a disabled one, "—" for a divider
// and "[text]" for a plain line.
std::vector<std::string> rendered(const Snapshot& s) {
    std::vector<std::string> lines;
    for (const Item& item : BroadcastMenuContents::items(s)) {
        switch (item.kind) {
            case Item::Kind::divider:
                lines.push_back("—");
                break;
            case Item::Kind::line:
                lines.push_back("[" + item.title + "]");
                break;
            case Item::Kind::command:
                lines.push_back(item.enabled ? item.title : "(" + item.title + ")");
                break;
        }
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(BroadcastMenuContents, NothingLoadedOffersTheProgramButNotChecksOrCancel) {
    EXPECT_EQ(rendered(Snapshot{}),
              (Lines{"Report a problem", "—", "Broadcast settings…", "Review files…",
                     "(Watch Page)", "(YouTube Studio · manual controls)", "—",
                     "(Start local recording)", "(Run checks again)", "(Stop sending only…)",
                     "Start program", "—", "(Cancel & reset broadcast…)"}));
}

TEST(BroadcastMenuContents, WhileSendingOnlyStoppingTheOutputIsOffered) {
    Snapshot s;
    s.loaded = true;
    s.hasWatchURL = true;
    s.isNFHS = true;
    s.engineRunning = true;
    s.engineRecording = true;
    s.publisherIdle = false;
    s.broadcastWasStarted = true;
    s.supportsYouTubeControl = true;
    s.youtubeConnectionTitle = "Reconnect YouTube";
    s.hasYouTubeClient = true;
    s.youtubeApproved = true;
    s.problemReportStatus = "Report 3 sent";
    EXPECT_EQ(
        rendered(s),
        (Lines{"Report a problem", "[Report 3 sent]", "—", "Broadcast settings…", "Review files…",
               "Watch Page", "NFHS Console · manual controls", "—", "(Reconnect YouTube)",
               "Refresh YouTube status", "(Disconnect YouTube control)", "—", "Finish manually…",
               "Stop local recording", "(Run checks again)", "Stop sending only…",
               "(Stop program & save recording)", "—", "Cancel & reset broadcast…"}));
}

TEST(BroadcastMenuContents, APausedVerifiedEventOffersResumeAndBothEndings) {
    Snapshot s;
    s.loaded = true;
    s.engineRunning = true;
    s.broadcastWasStarted = true;
    s.sendingPaused = true;
    s.verifiedLifecycle = true;
    s.canEndYouTube = false;
    s.publishBlocked = true;
    const Lines lines = rendered(s);
    const Lines expectedMiddle{"—",
                               "(End YouTube stream…)",
                               "Finish manually in YouTube Studio…",
                               "Start local recording",
                               "Run checks again",
                               "(Resume sending…)",
                               "(Stop sending only…)"};
    ASSERT_GE(lines.size(), 6 + expectedMiddle.size());
    EXPECT_EQ(Lines(lines.begin() + 6, lines.begin() + 6 + long(expectedMiddle.size())),
              expectedMiddle);
    s.canEndYouTube = true;
    s.publishBlocked = false;
    EXPECT_EQ(rendered(s)[7], "End YouTube stream…");
    EXPECT_EQ(rendered(s)[11], "Resume sending…");
}

TEST(BroadcastMenuContents, ALocalOnlyBroadcastHasNoProviderOrSendingItems) {
    Snapshot s;
    s.loaded = true;
    s.localOnly = true;
    s.hasAdHoc = true;
    s.offlineSample = true;
    s.hasWatchURL = true;
    s.engineRunning = true;
    s.sendingPaused = true;
    EXPECT_EQ(rendered(s),
              (Lines{"Report a problem", "—", "Broadcast settings…", "Review files…",
                     "(Watch Page)", "—", "Start local recording", "Stop program & save recording",
                     "—", "Cancel & reset broadcast…"}));
}

TEST(BroadcastMenuContents, EachItemFollowsItsOwnDisablingRules) {
    struct Case {
        const char* name;
        std::function<void(Snapshot&)> arrange;
        Command command;
        bool enabled;
    };
    const auto base = [](Snapshot& s) {
        s.loaded = true;
        s.engineRunning = true;
        s.supportsYouTubeControl = true;
        s.hasYouTubeClient = true;
    };
    const Case cases[] = {
        {"console with only an ad-hoc broadcast", [](Snapshot& s) { s.hasAdHoc = true; },
         Command::providerConsole, true},
        {"recording while finalizing",
         [&](Snapshot& s) {
             base(s);
             s.engineFinalizing = true;
         },
         Command::record, false},
        {"recording while busy",
         [&](Snapshot& s) {
             base(s);
             s.busy = true;
         },
         Command::record, false},
        {"connect while busy",
         [&](Snapshot& s) {
             base(s);
             s.youtubeBusy = true;
         },
         Command::connectYouTube, false},
        {"refresh while checking",
         [&](Snapshot& s) {
             base(s);
             s.youtubeStatusChecking = true;
         },
         Command::refreshYouTube, false},
        {"refresh without a client",
         [&](Snapshot& s) {
             base(s);
             s.hasYouTubeClient = false;
         },
         Command::refreshYouTube, false},
        {"disconnect while idle", base, Command::disconnectYouTube, true},
        {"stop sending while the output starts",
         [&](Snapshot& s) {
             base(s);
             s.publisherIdle = false;
             s.outputStarting = true;
         },
         Command::stopSending, false},
        {"checks while busy",
         [&](Snapshot& s) {
             base(s);
             s.checklistBusy = true;
         },
         Command::runChecks, false},
        {"program while busy",
         [&](Snapshot& s) {
             base(s);
             s.checklistBusy = true;
         },
         Command::stopProgram, false},
    };
    for (const Case& c : cases) {
        Snapshot s;
        c.arrange(s);
        const auto items = BroadcastMenuContents::items(s);
        const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) {
            return item.command == c.command;
        });
        ASSERT_NE(found, items.end()) << c.name;
        EXPECT_EQ(found->enabled, c.enabled) << c.name;
    }
}

TEST(BroadcastMenuContents, AnUpdateSessionWithNothingRunningDisablesEveryBroadcastCommand) {
    Snapshot s;
    s.loaded = true;
    s.commandsLocked = true;
    for (const Item& item : BroadcastMenuContents::items(s)) {
        if (item.kind != Item::Kind::command) continue;
        EXPECT_EQ(item.enabled, item.command == Command::reportProblem) << item.title;
    }
    const auto cancel = BroadcastMenuContents::items(s).back();
    EXPECT_TRUE(cancel.destructive);
}

class BroadcastMenuModelTest : public ::testing::Test {
  protected:
    QuelvoModel& model() { return harness.model(); }

    bool perform(Command command) {
        return BroadcastMenuContents::perform(command, model(), nullptr, actions);
    }

    ModelHarness harness;
    std::vector<std::string> called;
    BroadcastMenuContents::Actions actions{[this] { called.push_back("reviewFiles"); },
                                           [this] { called.push_back("stopSending"); },
                                           [this] { called.push_back("cancelBroadcast"); },
                                           [this] { called.push_back("endYouTube"); }};
};

TEST_F(BroadcastMenuModelTest, ResumeAsksTheMainWindowAndTheFourActionsGoToThePresenter) {
    harness.makeReadyToSend();
    harness.reportPublisher(PublisherStatus{.state = "sending"});
    EXPECT_TRUE(perform(Command::stopSending));
    harness.reportPublisher(PublisherStatus{});
    model().outputState().noteBroadcastStarted();
    ASSERT_TRUE(model().checks().sendingPaused());
    EXPECT_TRUE(perform(Command::resumeSending));
    EXPECT_TRUE(harness.window.confirmGoLive.get());
    EXPECT_TRUE(perform(Command::reviewFiles));
    EXPECT_TRUE(perform(Command::cancelBroadcast));
    EXPECT_EQ(called, (std::vector<std::string>{"stopSending", "reviewFiles", "cancelBroadcast"}));
}

TEST_F(BroadcastMenuModelTest, ADisabledOrHiddenCommandDoesNothing) {
    EXPECT_FALSE(perform(Command::cancelBroadcast));
    EXPECT_FALSE(perform(Command::endYouTube));
    EXPECT_FALSE(perform(Command::connectYouTube));
    EXPECT_TRUE(called.empty());
    model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(perform(Command::settings));
    EXPECT_FALSE(harness.window.showBroadcastSettings.get());
    model().broadcast().setUpdateSessionActive(false);
    EXPECT_TRUE(perform(Command::settings));
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
}

}  // namespace
}  // namespace quelvo::model_test
