/*
 * Checks the broadcast menu as a plain function of a BroadcastSituation filled in by hand, with no
 * engine or model behind it. Tests on whole menus pass the items through rendered and compare
 * text, which fixes order, wording and enabled state in one go. The rule table and the update test
 * read the items themselves, to look up a single action or a property that the text leaves out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/BroadcastMenuContents.hpp"

namespace quelvo::model_test {
namespace {

using Situation = BroadcastSituation;
using Action = BroadcastAction;
using Item = BroadcastMenuItem;

// The menu as "title" for an enabled item, "(title)" for a disabled one, "—" for a divider
// and "[text]" for a plain line.
std::vector<std::string> rendered(const Situation& s) {
    // The destructive mark is not part of the text, so a test that cares about it has to look at
    // the item.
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

// A default situation has nothing loaded and no YouTube control, so the connection items are
// missing altogether, while commands that need a broadcast or a running program stay visible but
// disabled.
TEST(BroadcastMenuContents, NothingLoadedOffersTheProgramButNotChecksOrCancel) {
    EXPECT_EQ(rendered(Situation{}),
              (Lines{"Report a problem", "—", "Broadcast settings…", "Review files…",
                     "(Watch Page)", "(YouTube Studio · manual controls)", "—",
                     "(Start local recording)", "(Run checks again)", "(Stop sending only…)",
                     "Start program", "—", "(Cancel & reset broadcast…)"}));
}

// Sending may be stopped and so may the local recording, but the program may not, nor may checks
// run or the YouTube connection change. Refreshing its status stays possible.
TEST(BroadcastMenuContents, WhileSendingOnlyStoppingTheOutputIsOffered) {
    Situation s;
    s.checklist.loaded = true;
    s.hasWatchURL = true;
    // Changes only the wording of the console item, which names NFHS in place of YouTube Studio.
    s.isNFHS = true;
    s.checklist.engineRunning = true;
    s.checklist.engineRecording = true;
    s.checklist.publisherState = "sending";
    s.checklist.broadcastWasStarted = true;
    s.checklist.supportsYouTubeControl = true;
    s.youtubeConnectionTitle = "Reconnect YouTube";
    s.hasYouTubeClient = true;
    s.checklist.youtubeState = YouTubeControlState{.approved = true};
    // A report status adds a plain line under the report command and so moves each later item down
    // by one.
    s.problemReportStatus = "Report 3 sent";
    EXPECT_EQ(
        rendered(s),
        (Lines{"Report a problem", "[Report 3 sent]", "—", "Broadcast settings…", "Review files…",
               "Watch Page", "NFHS Console · manual controls", "—", "(Reconnect YouTube)",
               "Refresh YouTube status", "(Disconnect YouTube control)", "—", "Finish manually…",
               "Stop local recording", "(Run checks again)", "Stop sending only…",
               "(Stop program & save recording)", "—", "Cancel & reset broadcast…"}));
}

// Both endings are listed for a paused, verified event: ending through YouTube, which
// canEndYouTube governs, and finishing by hand, which stays enabled without it. publishBlocked
// disables resuming.
TEST(BroadcastMenuContents, APausedVerifiedEventOffersResumeAndBothEndings) {
    Situation s;
    s.checklist.loaded = true;
    s.checklist.engineRunning = true;
    s.checklist.broadcastWasStarted = true;
    s.checklist.sendingPaused = true;
    s.checklist.verifiedLifecycle = true;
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
    // The slice starts at index 6, after the report, a divider and four items, and is 7 lines
    // long, so at least 13 lines are needed. Stopping here keeps the iterators below within the
    // list.
    ASSERT_GE(lines.size(), 6 + expectedMiddle.size());
    EXPECT_EQ(Lines(lines.begin() + 6, lines.begin() + 6 + long(expectedMiddle.size())),
              expectedMiddle);
    s.canEndYouTube = true;
    s.publishBlocked = false;
    // Index 7 is the second line of the slice and 11 its sixth, so both positions depend on the
    // six lines before it.
    EXPECT_EQ(rendered(s)[7], "End YouTube stream…");
    EXPECT_EQ(rendered(s)[11], "Resume sending…");
}

// The paused sending and the watch address are set on purpose. Even so, no resume or stop sending
// item appears, the provider console is missing, and the watch page stays disabled.
TEST(BroadcastMenuContents, ALocalOnlyBroadcastHasNoProviderOrSendingItems) {
    Situation s;
    s.checklist.loaded = true;
    s.checklist.localOnly = true;
    s.hasAdHoc = true;
    s.offlineSample = true;
    s.hasWatchURL = true;
    s.checklist.engineRunning = true;
    s.checklist.sendingPaused = true;
    EXPECT_EQ(rendered(s),
              (Lines{"Report a problem", "—", "Broadcast settings…", "Review files…",
                     "(Watch Page)", "—", "Start local recording", "Stop program & save recording",
                     "—", "Cancel & reset broadcast…"}));
}

TEST(BroadcastMenuContents, EachItemFollowsItsOwnDisablingRules) {
    struct Case {
        const char* name;
        std::function<void(Situation&)> arrange;
        Action action;
        bool enabled;
    };
    // A loaded, running broadcast with YouTube control and a client. The disconnect row uses it
    // unchanged and expects an enabled item, so it is not this state that disables the connection
    // commands.
    const auto base = [](Situation& s) {
        s.checklist.loaded = true;
        s.checklist.engineRunning = true;
        s.checklist.supportsYouTubeControl = true;
        s.hasYouTubeClient = true;
    };
    const Case cases[] = {
        {"console with only an ad-hoc broadcast", [](Situation& s) { s.hasAdHoc = true; },
         Action::providerConsole, true},
        {"recording while finalizing",
         [&](Situation& s) {
             base(s);
             s.engineFinalizing = true;
         },
         Action::record, false},
        {"recording while busy",
         [&](Situation& s) {
             base(s);
             // modelBusy and checklist.busy are separate fields: the recording row sets the first,
             // the rows for checks and program the second.
             s.modelBusy = true;
         },
         Action::record, false},
        {"connect while busy",
         [&](Situation& s) {
             base(s);
             s.youtubeBusy = true;
         },
         Action::connectYouTube, false},
        {"refresh while checking",
         [&](Situation& s) {
             base(s);
             s.youtubeStatusChecking = true;
         },
         Action::checkYouTubeStatus, false},
        {"refresh without a client",
         [&](Situation& s) {
             base(s);
             s.hasYouTubeClient = false;
         },
         Action::checkYouTubeStatus, false},
        {"disconnect while idle", base, Action::disconnectYouTube, true},
        {"stop sending while the output starts",
         [&](Situation& s) {
             base(s);
             s.checklist.publisherState = "sending";
             s.outputStarting = true;
         },
         Action::stopSending, false},
        {"checks while busy",
         [&](Situation& s) {
             base(s);
             s.checklist.busy = true;
         },
         Action::runChecks, false},
        {"program while busy",
         [&](Situation& s) {
             base(s);
             s.checklist.busy = true;
         },
         Action::stopProgram, false},
    };
    for (const Case& c : cases) {
        Situation s;
        c.arrange(s);
        const auto items = BroadcastMenuContents::items(s);
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const Item& item) { return item.action == c.action; });
        // Tells an item that is missing from one that is disabled, and must come before the
        // iterator is used. As an assertion it ends the whole test, so later rows do not run after
        // it fails.
        ASSERT_NE(found, items.end()) << c.name;
        EXPECT_EQ(found->enabled, c.enabled) << c.name;
    }
}

// Locking the commands leaves only the problem report enabled, so trouble can still be reported
// during an update. The loaded broadcast would otherwise enable others, such as the cancel
// command.
TEST(BroadcastMenuContents, AnUpdateSessionWithNothingRunningDisablesEveryBroadcastCommand) {
    Situation s;
    s.checklist.loaded = true;
    s.commandsLocked = true;
    for (const Item& item : BroadcastMenuContents::items(s)) {
        // Dividers and plain lines are no commands, so their enabled value is left out of the
        // rule.
        if (item.kind != Item::Kind::command) continue;
        EXPECT_EQ(item.enabled, item.action == Action::reportProblem) << item.title;
    }
    // Relies on the cancel command being the last item of the menu, as the full lists above show.
    // Being disabled does not take away its destructive mark.
    const auto cancel = BroadcastMenuContents::items(s).back();
    EXPECT_TRUE(cancel.destructive);
}

}  // namespace
}  // namespace quelvo::model_test
