/*
 * Checks which broadcast action the operator is offered, when it may run and what running it does.
 * The first tests need no model: they fill in a situation by hand and ask static functions for the
 * primary action, the ending action and whether an action is enabled. The later ones perform
 * actions over a real model built on doubles. There an action either asks the main window for a
 * step, which the fixture records, or changes the model or a window flag directly, and a disabled
 * action must do neither.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "ModelHarness.hpp"
#include "model/BroadcastActions.hpp"
#include "model/BroadcastState.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo::model_test {
namespace {

using Action = BroadcastAction;
using Situation = BroadcastSituation;
using Arrange = std::function<void(Situation&)>;

// Each case starts from a default situation and names only what differs, so a field that a case
// leaves out has its default value.
Situation situation(const Arrange& arrange) {
    Situation s;
    arrange(s);
    return s;
}

// Approved unless told otherwise, which matters because an approved state is what greys
// connectYouTube.
YouTubeControlState youtubeIn(const char* state, bool approved = true) {
    return {.approved = approved, .state = std::string(state)};
}

// A game-code broadcast on a running program, as the model reads it at each step.
void game(Situation& s, NextAction next) {
    // The next action is given, not worked out from the other fields, so a case has to set the
    // flags that belong with it, such as engineRunning being false for startProgram.
    s.checklist.loaded = true;
    s.checklist.engineRunning = true;
    s.checklist.nextAction = next;
}

// A sample is both local only and ad hoc. Unlike game(), this leaves engineRunning alone, so cases
// that need the program running say so.
void offlineSample(Situation& s, NextAction next) {
    s.checklist.loaded = true;
    s.checklist.localOnly = true;
    s.offlineSample = true;
    s.hasAdHoc = true;
    s.checklist.nextAction = next;
}

// Sets two separate facts: the publisher's present state, and the mark that the broadcast was
// started. Cases where sending has stopped set only the second.
void sending(Situation& s) {
    s.checklist.publisherState = "sending";
    s.checklist.broadcastWasStarted = true;
}

TEST(BroadcastActionsPrimary, EachStateOfTheChecklistOffersItsOneAction) {
    struct Case {
        const char* name;
        Arrange arrange;
        Action action;
        bool enabled;
    };
    // The rows follow a broadcast from nothing loaded to saved files. The expected action and its
    // enabled state are separate columns because several states keep showing an action while it is
    // greyed.
    const Case cases[] = {
        {"nothing loaded", [](Situation&) {}, Action::newBroadcast, true},
        {"nothing loaded while a load runs", [](Situation& s) { s.checklist.busy = true; },
         Action::broadcastSettings, false},
        {"busy where YouTube can be asked",
         [](Situation& s) {
             // Being busy outranks the next step: checks are due here, yet the primary turns into
             // the YouTube status check, greyed. That needs both YouTube control and a client; the
             // row before has neither and falls back to the settings.
             game(s, NextAction::runChecks);
             s.checklist.busy = true;
             s.checklist.supportsYouTubeControl = true;
             s.hasYouTubeClient = true;
         },
         Action::checkYouTubeStatus, false},
        {"sample, program off",
         [](Situation& s) {
             offlineSample(s, NextAction::startProgram);
             s.checklist.engineRunning = false;
         },
         Action::startProgram, true},
        {"sample, previewing",
         [](Situation& s) {
             offlineSample(s, NextAction::startRecording);
             s.checklist.engineRunning = true;
         },
         Action::record, true},
        {"sample, recording",
         [](Situation& s) {
             // A sample sends nothing, so saving and finishing goes straight to stopping the
             // program.
             offlineSample(s, NextAction::saveAndFinish);
             s.checklist.engineRunning = s.checklist.engineRecording = true;
         },
         Action::stopProgram, true},
        {"sample, saved",
         [](Situation& s) {
             offlineSample(s, NextAction::reviewFiles);
             s.checklist.archiveWasStarted = s.checklist.finished = true;
         },
         Action::reviewFiles, true},
        {"game, program off",
         [](Situation& s) {
             game(s, NextAction::startProgram);
             s.checklist.engineRunning = false;
         },
         Action::startProgram, true},
        {"game, inputs missing", [](Situation& s) { game(s, NextAction::selectInputs); },
         Action::selectInputs, true},
        {"changed inputs that may be applied",
         [](Situation& s) {
             // Unapplied inputs take the primary's place although the next action is runChecks.
             // canApplyInputs decides only whether the button is enabled: the next case leaves it
             // out and keeps the same action, greyed.
             game(s, NextAction::runChecks);
             s.checklist.unappliedInputs = true;
             s.canApplyInputs = true;
         },
         Action::applyInputs, true},
        {"changed inputs while they may not be applied",
         [](Situation& s) {
             game(s, NextAction::runChecks);
             s.checklist.unappliedInputs = true;
         },
         Action::applyInputs, false},
        {"game, checks to run", [](Situation& s) { game(s, NextAction::runChecks); },
         Action::runChecks, true},
        {"game, not recording yet", [](Situation& s) { game(s, NextAction::startRecording); },
         Action::record, true},
        {"game, readiness to confirm", [](Situation& s) { game(s, NextAction::confirmReadiness); },
         Action::confirmReadiness, true},
        {"game, YouTube to connect",
         [](Situation& s) {
             game(s, NextAction::connectYouTube);
             s.checklist.supportsYouTubeControl = true;
         },
         Action::connectYouTube, true},
        {"game, ready to send", [](Situation& s) { game(s, NextAction::startSending); },
         Action::startSending, true},
        {"game, sending refused",
         [](Situation& s) {
             game(s, NextAction::startSending);
             // A block on publishing greys the action without replacing it, so the operator still
             // sees which step comes next.
             s.publishBlocked = true;
         },
         Action::startSending, false},
        {"sending, YouTube stream to start",
         [](Situation& s) {
             game(s, NextAction::startYouTube);
             sending(s);
             // Starting the YouTube stream is offered here with the lifecycle verified, the state
             // ready and canStartYouTube set.
             s.checklist.verifiedLifecycle = s.checklist.supportsYouTubeControl = true;
             s.checklist.youtubeState = youtubeIn("ready");
             s.canStartYouTube = true;
         },
         Action::startYouTube, true},
        {"sending, viewer to check",
         [](Situation& s) {
             game(s, NextAction::openViewer);
             sending(s);
             // The watch address is the one difference from the next case, where the same action
             // is offered but disabled.
             s.hasWatchURL = true;
         },
         Action::openViewer, true},
        {"sending without a watch page",
         [](Situation& s) {
             game(s, NextAction::openViewer);
             sending(s);
         },
         Action::openViewer, false},
        {"sending stopped, verified event to finish",
         [](Situation& s) {
             // Sending has stopped, so only the started mark is set. With a verified lifecycle the
             // finish goes through a status check; the case by hand further down, without one,
             // gets finishManually for the same next action.
             game(s, NextAction::finishBroadcast);
             s.checklist.broadcastWasStarted = true;
             s.checklist.verifiedLifecycle = s.checklist.supportsYouTubeControl = true;
             s.hasYouTubeClient = true;
         },
         Action::checkYouTubeStatus, true},
        {"verified event to finish while its status is read",
         [](Situation& s) {
             game(s, NextAction::finishBroadcast);
             s.checklist.broadcastWasStarted = true;
             s.checklist.verifiedLifecycle = s.checklist.supportsYouTubeControl = true;
             // The status is already being read, so the check stays the primary but cannot be
             // asked for twice.
             s.hasYouTubeClient = s.youtubeStatusChecking = true;
         },
         Action::checkYouTubeStatus, false},
        {"sending stopped, event to finish by hand",
         [](Situation& s) {
             game(s, NextAction::finishBroadcast);
             s.checklist.broadcastWasStarted = true;
         },
         Action::finishManually, true},
        {"ended while still sending",
         [](Situation& s) {
             // saveAndFinish leads to two different actions. With the publisher still sending,
             // output is stopped first; the next case has no sending and gets stopProgram.
             game(s, NextAction::saveAndFinish);
             sending(s);
             s.checklist.youtubeEndConfirmed = true;
         },
         Action::stopSending, true},
        {"ended, program still running",
         [](Situation& s) {
             game(s, NextAction::saveAndFinish);
             s.checklist.youtubeEndConfirmed = true;
         },
         Action::stopProgram, true},
        {"ended and saved",
         [](Situation& s) {
             game(s, NextAction::reviewFiles);
             s.checklist.engineRunning = false;
             s.checklist.youtubeEndConfirmed = s.checklist.finished = true;
         },
         Action::reviewFiles, true},
        {"settings to review, YouTube to ask",
         [](Situation& s) {
             // Asking YouTube takes precedence over opening the settings, but only with a client:
             // the next case supports control without having one and gets broadcastSettings.
             game(s, NextAction::reviewSettings);
             s.checklist.supportsYouTubeControl = s.hasYouTubeClient = true;
         },
         Action::checkYouTubeStatus, true},
        {"settings to review, no YouTube client",
         [](Situation& s) {
             game(s, NextAction::reviewSettings);
             s.checklist.supportsYouTubeControl = true;
         },
         Action::broadcastSettings, true},
    };
    for (const Case& c : cases) {
        const Situation s = situation(c.arrange);
        EXPECT_EQ(BroadcastActions::nextOf(s), c.action) << c.name;
        EXPECT_EQ(BroadcastActions::primaryEnabled(s), c.enabled) << c.name;
        // What the primary offers enabled, every other control naming it offers enabled too.
        if (c.enabled) {
            // Checked in one direction only: a greyed primary makes no claim about what enabledOf
            // returns.
            EXPECT_TRUE(BroadcastActions::enabledOf(c.action, s)) << c.name;
        }
    }
}

TEST(BroadcastActionsEnd, TheVerifiedLifecycleEndsTheEventElseTheOperatorFinishesByHand) {
    // One situation is changed step by step, so each expectation builds on the flags set before
    // it.
    Situation s;
    game(s, NextAction::openViewer);
    sending(s);
    EXPECT_EQ(BroadcastActions::endOf(s), Action::finishManually);
    EXPECT_TRUE(BroadcastActions::enabledOf(Action::finishManually, s));
    // The verified lifecycle changes which ending is offered, not whether it may run;
    // canEndYouTube decides that separately.
    s.checklist.verifiedLifecycle = true;
    EXPECT_EQ(BroadcastActions::endOf(s), Action::endYouTube);
    EXPECT_FALSE(BroadcastActions::enabledOf(Action::endYouTube, s)) << "the event cannot end";
    s.canEndYouTube = true;
    EXPECT_TRUE(BroadcastActions::enabledOf(Action::endYouTube, s));
    // Both endings are refused while busy, even though each was allowed a moment ago.
    s.checklist.busy = true;
    EXPECT_FALSE(BroadcastActions::enabledOf(Action::endYouTube, s));
    EXPECT_FALSE(BroadcastActions::enabledOf(Action::finishManually, s));
}

// Asks enabledOf directly, without regard to which action is the primary. Where a case expects
// false, it often sets the other conditions in the action's favour so that a single fact causes
// the refusal.
TEST(BroadcastActionsEnabled, EachActionFollowsItsOwnRule) {
    struct Case {
        const char* name;
        Arrange arrange;
        Action action;
        bool enabled;
    };
    const Case cases[] = {
        {"a finished broadcast that may not be reset",
         [](Situation& s) { s.checklist.finished = true; }, Action::newBroadcast, false},
        {"a finished broadcast that may be reset",
         [](Situation& s) {
             // With nothing loaded a new broadcast is enabled without this flag, as the primary
             // table shows; after a finished one it is required.
             s.checklist.finished = true;
             s.canResetBroadcast = true;
         },
         Action::newBroadcast, true},
        {"the program while sending",
         [](Situation& s) { s.checklist.publisherState = "reconnecting"; }, Action::startProgram,
         false},
        {"recording while the last one is saved",
         [](Situation& s) {
             // The program runs, as recording needs, so finalizing the previous recording is what
             // refuses the action.
             s.checklist.engineRunning = true;
             s.engineFinalizing = true;
         },
         Action::record, false},
        {"recording without a program", [](Situation&) {}, Action::record, false},
        {"checks of a local test",
         [](Situation& s) {
             // The program is running, so the refusal comes from the broadcast being a local test.
             offlineSample(s, NextAction::startRecording);
             s.checklist.engineRunning = true;
         },
         Action::runChecks, false},
        {"connecting once approved",
         [](Situation& s) { s.checklist.youtubeState = youtubeIn("ready"); },
         Action::connectYouTube, false},
        {"disconnecting while sending",
         [](Situation& s) {
             // There is a client to disconnect, but sending holds it in place.
             s.hasYouTubeClient = true;
             sending(s);
         },
         Action::disconnectYouTube, false},
        {"the manual ending while a status check may end the event",
         [](Situation& s) {
             // Here the pending status answer might itself end the event, so the manual ending
             // waits. The next case drops supportsYouTubeControl and keeps the check running, and
             // the manual ending is allowed again.
             sending(s);
             s.checklist.supportsYouTubeControl = true;
             s.youtubeStatusChecking = true;
         },
         Action::finishManually, false},
        {"the manual ending while a status is read without YouTube control",
         [](Situation& s) {
             sending(s);
             s.youtubeStatusChecking = true;
         },
         Action::finishManually, true},
        {"the manual ending before anything was sent", [](Situation&) {}, Action::finishManually,
         false},
        {"the manual ending of an event already ended",
         [](Situation& s) {
             // The started mark alone would allow the manual ending, as the primary table shows;
             // the confirmed end takes it away.
             s.checklist.broadcastWasStarted = true;
             s.checklist.youtubeEndConfirmed = true;
         },
         Action::finishManually, false},
        {"stopping output while it starts",
         [](Situation& s) {
             // Output that is still starting cannot be stopped yet, even though the publisher
             // already reports connecting.
             s.checklist.publisherState = "connecting";
             s.outputStarting = true;
         },
         Action::stopSending, false},
        {"stopping output while YouTube is asked",
         [](Situation& s) {
             // Busy refuses cancelling and both endings, but stopping output has to stay possible
             // while a YouTube request is under way.
             sending(s);
             s.checklist.busy = s.youtubeBusy = true;
         },
         Action::stopSending, true},
        {"the sample's watch page",
         [](Situation& s) {
             // A watch address is present on purpose: a local sample must not open it.
             offlineSample(s, NextAction::startProgram);
             s.hasWatchURL = true;
         },
         Action::openViewer, false},
        {"the console of a local test",
         [](Situation& s) { offlineSample(s, NextAction::startProgram); }, Action::providerConsole,
         false},
        {"the console of an ad-hoc broadcast", [](Situation& s) { s.hasAdHoc = true; },
         Action::providerConsole, true},
        {"cancelling with nothing loaded", [](Situation&) {}, Action::cancelBroadcast, false},
        {"cancelling while busy",
         [](Situation& s) {
             // A loaded broadcast could otherwise be cancelled, so this isolates the busy flag.
             s.checklist.loaded = true;
             s.checklist.busy = true;
         },
         Action::cancelBroadcast, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BroadcastActions::enabledOf(c.action, situation(c.arrange)), c.enabled) << c.name;
    }
}

// The problem report, the settings and where the scorekeeper shows are not the broadcast's to
// hold back.
TEST(BroadcastActionsEnabled,
     AnIdleUpdateSessionLeavesOnlyTheProblemReportTheSettingsAndTheScorekeeper) {
    // The situation is ready to send and the scorekeeper can be shown, so the lock is what refuses
    // startSending and the scorekeeper's own conditions are met.
    Situation s;
    game(s, NextAction::startSending);
    s.embeddedScoring = s.canShowScorekeeper = true;
    s.commandsLocked = true;
    // Goes through all(), so an action added there is expected to be locked unless it is named as
    // an exception here.
    for (Action action : BroadcastActions::all()) {
        EXPECT_EQ(BroadcastActions::enabledOf(action, s), action == Action::reportProblem ||
                                                              action == Action::settings ||
                                                              action == Action::toggleScorekeeper)
            << BroadcastActions::nameOf(action);
    }
    EXPECT_FALSE(BroadcastActions::primaryEnabled(s));
}

// Two actions of one name would be one window action: a control would run the other's step.
TEST(BroadcastActionsNames, EveryActionHasAWindowNameOfItsOwn) {
    std::set<std::string> names;
    for (Action action : BroadcastActions::all()) {
        // insert() reports false in its second member when the name is already taken, which
        // catches a duplicate. The character check then restricts names to lower-case letters and
        // hyphens.
        const std::string name = BroadcastActions::nameOf(action);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos) << name;
    }
    // Fixes the spelling of two names made of several words, hyphens included.
    EXPECT_EQ(names.count("start-sending"), 1u);
    EXPECT_EQ(names.count("confirm-readiness"), 1u);
}

// The actions over a real model on doubles, recording the steps they ask of the main window.
class BroadcastActionsPerform : public ::testing::Test {
  protected:
    void SetUp() override {
        // Connected before a test performs anything, so no requested step is missed.
        asking = harness.model().window().stepRequested().connect(
            [this](WindowStep step) { steps.push_back(step); });
    }
    // Destroying a sigc::connection does not disconnect it. The lambda writes to steps, which is
    // destroyed before the harness that owns the signal, so the link has to be cut here.
    void TearDown() override { asking.disconnect(); }

    // Must stay the first member: actions is built from the harness's model and window, and
    // members are initialised in the order they are declared.
    ModelHarness harness;
    BroadcastActions actions{harness.model(), nullptr, harness.window.showScorekeeper};
    std::vector<WindowStep> steps;
    sigc::connection asking;
};

TEST_F(BroadcastActionsPerform, AConfirmationOrSheetIsAskedOfTheMainWindow) {
    harness.makeReadyToSend();
    harness.reportPublisher(PublisherStatus{.state = "sending"});
    harness.model().output().noteBroadcastStarted();
    // Paused, sending again asks for the go-live confirmation.
    harness.reportPublisher(PublisherStatus{});
    ASSERT_TRUE(harness.model().checks().sendingPaused());
    EXPECT_TRUE(actions.perform(Action::startSending));
    EXPECT_EQ(steps, std::vector<WindowStep>{WindowStep::goLive});
    EXPECT_TRUE(harness.window.confirmGoLive.get());

    // Sending again enables stopSending, and a live state that allows "end" enables endYouTube, as
    // the table below needs.
    harness.reportPublisher(PublisherStatus{.state = "sending"});
    harness.youtube->supports = true;
    harness.model().youtube().acceptYouTubeState(
        YouTubeControlState{.approved = true,
                            .state = std::string("live"),
                            .allowedActions = std::vector<std::string>{"end"}});
    const std::pair<Action, WindowStep> cases[] = {
        {Action::reviewFiles, WindowStep::files},
        {Action::stopSending, WindowStep::stopOutput},
        {Action::cancelBroadcast, WindowStep::cancel},
        {Action::endYouTube, WindowStep::youtubeEnd},
        {Action::showStorage, WindowStep::storage},
    };
    // Each action only asks the window for its step and carries nothing out, so cancelling and
    // ending can follow one another on the same model.
    for (const auto& [action, step] : cases) {
        SCOPED_TRACE(BroadcastActions::nameOf(action));
        steps.clear();
        EXPECT_TRUE(actions.perform(action));
        EXPECT_EQ(steps, std::vector<WindowStep>{step});
    }
}

TEST_F(BroadcastActionsPerform, TheModelsOwnStepsRunInTheModel) {
    EXPECT_TRUE(actions.perform(Action::newBroadcast));
    EXPECT_EQ(steps, std::vector<WindowStep>{WindowStep::newBroadcast});
    harness.loadCode("52817");
    EXPECT_TRUE(actions.perform(Action::startProgram));
    // The program start reaches the engine later than the call, so the test waits for it to be
    // recorded.
    EXPECT_TRUE(harness.settleUntil([&] { return !harness.engine->starts.empty(); }));
    // Puts the program into a running state with applied inputs before the checks are asked for.
    harness.runWithAppliedInputs();
    EXPECT_TRUE(actions.perform(Action::runChecks));
    EXPECT_TRUE(harness.model().checks().checksRunning().get());
    EXPECT_TRUE(actions.perform(Action::broadcastSettings));
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
}

// A control greyed a moment ago, or an action no control shows, must do nothing.
TEST_F(BroadcastActionsPerform, AnActionThatMayNotRunNowDoesNothing) {
    // The model is fresh, with nothing loaded or sent, so none of these may run.
    for (Action action : {Action::cancelBroadcast, Action::endYouTube, Action::finishManually,
                          Action::stopSending, Action::toggleScorekeeper}) {
        SCOPED_TRACE(BroadcastActions::nameOf(action));
        EXPECT_FALSE(actions.perform(action));
    }
    // Without a lifecycle there is no approval to ask for.
    EXPECT_FALSE(actions.perform(Action::connectYouTube));
    // A false result alone would not show that nothing happened, so the recorded steps and the
    // window flags are checked too.
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(harness.window.showManualBroadcastEnd.get());
    EXPECT_FALSE(harness.window.showScorekeeper.get());
    harness.model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(actions.perform(Action::broadcastSettings));
    EXPECT_FALSE(harness.window.showBroadcastSettings.get());
    // The same action succeeds once the session ends, so the refusal came from the session and
    // left nothing behind.
    harness.model().broadcast().setUpdateSessionActive(false);
    EXPECT_TRUE(actions.perform(Action::broadcastSettings));
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
}

// The header's and the application menu's settings open the same sheet, through an update too.
TEST_F(BroadcastActionsPerform, TheSettingsOpenWhileAnUpdateHoldsTheBroadcast) {
    harness.model().broadcast().setUpdateSessionActive(true);
    // Opens the sheet that broadcastSettings was refused in the test above: the two actions share
    // a window flag but differ under the lock.
    EXPECT_TRUE(actions.perform(Action::settings));
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
}

}  // namespace
}  // namespace quelvo::model_test
