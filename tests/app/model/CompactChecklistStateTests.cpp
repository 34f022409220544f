/*
 * Tests the functions that turn a broadcast's state into the compact checklist: step titles, row
 * marks, the hint, the main button, the footer and the source line. Most of them take a Snapshot,
 * so each case starts from a default one and sets just the fields that matter, with no model
 * running. Many cases set several fields at once on purpose, because the order in which the
 * functions test them decides which text wins. The last tests cover start dates, which depend on
 * the process time zone, and source lines, which need a real model.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/CompactChecklistState.hpp"
#include "model/GameLoading.hpp"

namespace quelvo::model_test {
namespace {

using State = CompactChecklistState;
using Snapshot = State::Snapshot;
using Arrange = std::function<void(Snapshot&)>;

// Builds a default Snapshot and lets arrange change it, so what a case does not mention keeps its
// default value.
Snapshot snapshot(const Arrange& arrange) {
    Snapshot s;
    arrange(s);
    return s;
}

void loaded(Snapshot& s) {
    s.checklist.loaded = true;
}

// A local-only broadcast counts as loaded too; both flags are needed to reach the local texts.
void localOnly(Snapshot& s) {
    s.checklist.loaded = true;
    s.checklist.localOnly = true;
}

TEST(CompactChecklistTitles, ALocalOnlyBroadcastNamesItsTestSteps) {
    using Titles = std::array<std::string, 4>;
    EXPECT_EQ(State::titles(snapshot(loaded)),
              (Titles{"Load broadcast", "Connect & check", "Broadcast live", "Save & finish"}));
    EXPECT_EQ(
        State::titles(snapshot([](Snapshot& s) {
            localOnly(s);
            // This flag separates the bundled sample from another local test: without it, the
            // first step reads "Load scoring test".
            s.offlineSample = true;
        })),
        (Titles{"Load sample game", "Connect & preview", "Record local test", "Save & review"}));
    EXPECT_EQ(State::titles(snapshot(localOnly))[0], "Load scoring test");
}

TEST(CompactChecklistRows, OneCurrentRowUntilFinishedThenAllComplete) {
    using Row = State::Row;
    using Rows = std::array<Row, 4>;
    const auto rows = [](const Snapshot& s) {
        return Rows{State::row(s, 0), State::row(s, 1), State::row(s, 2), State::row(s, 3)};
    };
    // With nothing loaded, the first row is already current, so the operator has a step to take
    // from the start.
    EXPECT_EQ(rows(Snapshot{}), (Rows{Row::current, Row::pending, Row::pending, Row::pending}));
    EXPECT_EQ(rows(snapshot([](Snapshot& s) {
                  loaded(s);
                  s.checklist.publisherState = "sending";
              })),
              (Rows{Row::complete, Row::complete, Row::current, Row::pending}));
    EXPECT_EQ(rows(snapshot([](Snapshot& s) {
                  loaded(s);
                  // A confirmed end completes the first three rows by itself; the publisher state
                  // is left at its default here.
                  s.checklist.youtubeEndConfirmed = true;
              })),
              (Rows{Row::complete, Row::complete, Row::complete, Row::current}));
    EXPECT_EQ(rows(snapshot([](Snapshot& s) {
                  loaded(s);
                  s.checklist.youtubeEndConfirmed = true;
                  // Finishing leaves no current row, which is the one state where that happens.
                  s.checklist.finished = true;
              })),
              (Rows{Row::complete, Row::complete, Row::complete, Row::complete}));
}

TEST(CompactChecklistHint, FollowsThePhaseAndTheKindOfBroadcast) {
    struct Case {
        const char* name;
        Arrange arrange;
        const char* hint;
    };
    // The rows go through the phases for a normal broadcast and then for a local one. Where a row
    // sets more than one field, it shows which of them takes priority.
    const Case cases[] = {
        {"nothing loaded", [](Snapshot&) {}, "Game code or ad-hoc broadcast"},
        {"the input hint first",
         [](Snapshot& s) {
             loaded(s);
             // Both an input hint and a next action are present, and the input hint wins.
             s.inputChecklistHint = "Choose a camera";
             s.checklist.nextAction = NextAction::startRecording;
         },
         "Choose a camera"},
        {"a recording check next",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::startRecording;
         },
         "Record a short picture and sound check"},
        {"checks passed",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.checksPassed = true;
         },
         "Confirm picture, sound and sync"},
        {"checks owed", loaded, "Run checks before sending"},
        {"paused",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.broadcastWasStarted = true;
             // A pause outranks the verified lifecycle, which would otherwise show the YouTube
             // label.
             s.checklist.sendingPaused = true;
             s.checklist.verifiedLifecycle = true;
         },
         "Sending paused · resume when ready"},
        {"verified lifecycle drops every YouTube prefix",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.publisherState = "sending";
             s.checklist.verifiedLifecycle = true;
             // The prefix is removed wherever it occurs, not just at the front: "YouTube · Live ·
             // YouTube · checked" becomes "Live · checked".
             s.youtubeLabel = "YouTube · Live · YouTube · checked";
         },
         "Live · checked"},
        {"sending, viewer checked",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.publisherState = "sending";
             s.returnConfirmed = true;
         },
         "Viewer checked · keep monitoring"},
        {"sending",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.publisherState = "sending";
         },
         "Verify the viewer's picture and sound"},
        {"stopped, not ended",
         [](Snapshot& s) {
             loaded(s);
             // Started but no longer sending, and without a confirmed end, so the hint asks for
             // that confirmation.
             s.checklist.broadcastWasStarted = true;
         },
         "Confirm the event has ended"},
        {"ready",
         [](Snapshot& s) {
             loaded(s);
             // Passed checks alone still ask for picture, sound and sync to be confirmed; the
             // preflight confirmation moves the hint on.
             s.checklist.checksPassed = true;
             s.checklist.preflightConfirmed = true;
         },
         "Ready to send your program"},
        {"ended, saving",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.youtubeEndConfirmed = true;
             // While the engine is still finalizing, the hint reports that work instead of asking
             // the operator to finish the recording.
             s.engineFinalizing = true;
         },
         "Finishing the local recording"},
        {"ended",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.youtubeEndConfirmed = true;
         },
         "Finish recording, then review your files"},
        {"local, not started", localOnly, "Choose inputs or use the test slate"},
        {"local, recording",
         [](Snapshot& s) {
             localOnly(s);
             s.checklist.engineRecording = true;
         },
         "Recording locally · YouTube is disabled"},
        {"local, previewing",
         [](Snapshot& s) {
             localOnly(s);
             s.checklist.engineRunning = true;
         },
         "Try overlays and replay · then record"},
        {"local, saved, saving",
         [](Snapshot& s) {
             localOnly(s);
             // Once an archive was started and the engine is neither running nor recording, a
             // local test counts as saved. Finalizing again takes priority over the review text.
             s.checklist.archiveWasStarted = true;
             s.engineFinalizing = true;
         },
         "Saving your test recording"},
        {"local, saved",
         [](Snapshot& s) {
             localOnly(s);
             s.checklist.archiveWasStarted = true;
         },
         "Stop the preview, then review your files"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(State::phaseHint(snapshot(c.arrange)), c.hint) << c.name;
    }
}

// Title and disabling are checked together because they do not follow the same fields: the texts
// for work in progress come from individual flags, while the button is blocked through the
// checklist's busy flag. Applying inputs without busy therefore changes the title and leaves the
// button enabled.
TEST(CompactChecklistPrimary, TitleAndDisablingFollowTheChecklistAction) {
    struct Case {
        const char* name;
        Arrange arrange;
        const char* title;
        bool disabled;
    };
    // The first rows overlap in pairs to fix the order: saving beats checking YouTube, which beats
    // running checks, which beats applying inputs; connecting beats starting.
    const Case cases[] = {
        {"saving first, and busy disables",
         [](Snapshot& s) {
             s.engineFinalizing = true;
             s.youtubeBusy = true;
             s.checklist.busy = true;
         },
         "Saving…", true},
        {"checking YouTube",
         [](Snapshot& s) {
             s.youtubeBusy = true;
             s.checksRunning = true;
             s.checklist.busy = true;
         },
         "Checking YouTube…", true},
        {"running checks",
         [](Snapshot& s) {
             s.checksRunning = true;
             s.applyingInputs = true;
             s.checklist.busy = true;
         },
         "Running checks…", true},
        {"applying", [](Snapshot& s) { s.applyingInputs = true; }, "Applying inputs…", false},
        {"connecting",
         [](Snapshot& s) {
             s.modelBusy = true;
             s.outputStarting = true;
             s.checklist.busy = true;
         },
         "Connecting…", true},
        {"starting",
         [](Snapshot& s) {
             s.outputStarting = true;
             s.checklist.busy = true;
         },
         "Starting…", true},
        {"game loading alone",
         [](Snapshot& s) {
             // Busy with none of the specific flags set has no progress text of its own, so the
             // title of the next action stays and the button is disabled.
             s.checklist.busy = true;
             s.checklist.nextAction = NextAction::reviewSettings;
         },
         "Review settings", true},
        {"game loading with a YouTube client",
         [](Snapshot& s) {
             s.checklist.busy = true;
             s.checklist.supportsYouTubeControl = true;
             // With a YouTube client and control support, the same busy state reads "Check status"
             // instead.
             s.hasYouTubeClient = true;
         },
         "Check status", true},
        {"new broadcast", [](Snapshot&) {}, "New broadcast", false},
        {"unapplied inputs that cannot be applied",
         [](Snapshot& s) {
             loaded(s);
             // Waiting input changes take over the button even when they cannot be applied yet;
             // canApplyInputs decides only whether it can be pressed.
             s.checklist.unappliedInputs = true;
         },
         "Apply input changes", true},
        {"unapplied inputs",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.unappliedInputs = true;
             s.canApplyInputs = true;
         },
         "Apply input changes", false},
        {"select inputs",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::selectInputs;
         },
         "Select inputs", false},
        {"connect YouTube",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::connectYouTube;
             // This title is passed through from the snapshot, so it can differ from one
             // connection state to another.
             s.youtubeConnectionTitle = "Approve YouTube ending";
         },
         "Approve YouTube ending", false},
        {"start YouTube refused",
         [](Snapshot& s) {
             loaded(s);
             // Nothing in the snapshot permits the start, so the button names the action but stays
             // disabled.
             s.checklist.nextAction = NextAction::startYouTube;
         },
         "Start YouTube stream…", true},
        {"resume",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::startSending;
             // A pause outranks relay mode, so the title is "Resume sending" and not the relay
             // one. The block on publishing disables it.
             s.checklist.sendingPaused = true;
             s.checklist.relayMode = true;
             s.publishBlocked = true;
         },
         "Resume sending", true},
        {"relay test",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::startSending;
             // Relay mode also outranks NFHS when both are set.
             s.checklist.relayMode = true;
             s.isNFHS = true;
         },
         "Start relay test…", false},
        {"NFHS",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::startSending;
             s.isNFHS = true;
         },
         "Start sending to NFHS", false},
        {"send",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::startSending;
         },
         "Start sending broadcast", false},
        {"viewer without a watch page",
         [](Snapshot& s) {
             loaded(s);
             // The default snapshot has no watch page to open, which is what disables the button.
             s.checklist.nextAction = NextAction::openViewer;
         },
         "Open viewer", true},
        {"finish, verified, while checking",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::finishBroadcast;
             s.checklist.verifiedLifecycle = true;
             s.checklist.supportsYouTubeControl = true;
             // The status check disables the button here because pressing it would ask YouTube
             // again. In the next case the end is confirmed by hand, so the same flag has no
             // effect.
             s.youtubeStatusChecking = true;
         },
         "Check YouTube status", true},
        {"finish by hand",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.nextAction = NextAction::finishBroadcast;
             s.checklist.broadcastWasStarted = true;
             s.youtubeStatusChecking = true;
         },
         "Finish broadcast…", false},
        {"save a local test",
         [](Snapshot& s) {
             localOnly(s);
             s.checklist.nextAction = NextAction::saveAndFinish;
             // For a local test, the sending state does not change the title. In an ordinary
             // broadcast whose end is confirmed, as in the next case, sending has to be stopped
             // first.
             s.checklist.publisherState = "sending";
         },
         "Finish test & save", false},
        {"stop sending to save",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.youtubeEndConfirmed = true;
             s.checklist.publisherState = "sending";
         },
         "Stop sending…", false},
        {"save",
         [](Snapshot& s) {
             loaded(s);
             // With the end confirmed and nothing being sent, saving is what remains; finished
             // then turns the button into a way to the files.
             s.checklist.youtubeEndConfirmed = true;
         },
         "Save & finish", false},
        {"review files",
         [](Snapshot& s) {
             loaded(s);
             s.checklist.youtubeEndConfirmed = true;
             s.checklist.finished = true;
         },
         "Review files", false},
    };
    for (const Case& c : cases) {
        const Snapshot s = snapshot(c.arrange);
        EXPECT_EQ(State::primaryTitle(s), c.title) << c.name;
        EXPECT_EQ(State::primaryDisabled(s), c.disabled) << c.name;
    }
}

TEST(CompactChecklistFooter, RecordingAndInputStateInWords) {
    // Finalizing wins over the recording flag, which is still set at that moment.
    EXPECT_EQ(State::recordingText(snapshot([](Snapshot& s) {
                  s.engineFinalizing = true;
                  s.checklist.engineRecording = true;
              })),
              "Saving…");
    EXPECT_EQ(
        State::recordingText(snapshot([](Snapshot& s) { s.checklist.engineRecording = true; })),
        "Recording on");
    EXPECT_EQ(
        State::recordingText(snapshot([](Snapshot& s) { s.checklist.archiveWasStarted = true; })),
        "Recording saved");
    EXPECT_EQ(State::recordingText(snapshot([](Snapshot& s) {
                  s.checklist.archiveWasStarted = true;
                  s.recordingFailure =
                      "Recording folder Quelvo-x could not be written: "
                      "Read-only file system.";
              })),
              "Recording incomplete")
        << "a recording that failed is never called saved";
    EXPECT_EQ(State::recordingText(Snapshot{}), "Recording off");

    using Tone = State::Tone;
    const std::vector<std::string> chosen{"cam-1", "auto", "", "", "", "auto", "", "auto"};
    // Differs from chosen in the first entry alone, which is enough for the two lists to count as
    // unapplied changes.
    auto other = chosen;
    other[0] = "cam-2";
    struct Case {
        const char* name;
        InputApplicationState inputs;
        Tone tone;
    };
    // After the two lists come running, applying and healthy. A stopped program stays secondary
    // even with changes waiting. While it runs, waiting changes come before applying, and applying
    // before the signal.
    const Case cases[] = {
        {"stopped", {chosen, other, false, false, false}, Tone::secondary},
        {"changes waiting, even while applying",
         {chosen, other, true, true, true},
         Tone::attention},
        {"applying", {chosen, chosen, true, true, false}, Tone::secondary},
        {"bad signal", {chosen, chosen, true, false, false}, Tone::attention},
        {"healthy", {chosen, chosen, true, false, true}, Tone::success},
    };
    for (const Case& c : cases) EXPECT_EQ(State::inputTone(c.inputs), c.tone) << c.name;
}

TEST(CompactChecklistStart, AnInternetDateShowsInLocalTimeAndAnythingElseUnchanged) {
    const char* zone = std::getenv("TZ");
    // Copied before the variable is changed, because the pointer from getenv may no longer be
    // valid after setenv.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    // The C library reads TZ again here; without this call the conversions could still use the old
    // zone.
    tzset();
    EXPECT_EQ(State::formattedStart("2026-03-01T17:30:00Z"),
              "Mar 1, 2026 at 5:30 PM (computer time)");
    // 17:30 at five hours behind UTC is 22:30 UTC, hence 10:30 PM. The fraction of a second is
    // accepted and not shown.
    EXPECT_EQ(State::formattedStart("2026-03-01T17:30:00.250-05:00"),
              "Mar 1, 2026 at 10:30 PM (computer time)");
    // Text that is not an internet date is handed back as it was typed.
    EXPECT_EQ(State::formattedStart("Saturday 7 pm"), "Saturday 7 pm");
    EXPECT_EQ(State::formattedStart(""), "");
    // The zone belongs to the whole process, so later tests would inherit UTC. An unset variable
    // is removed again instead of being set to empty, since those two can mean different zones. A
    // failed EXPECT does not leave the test, so this still runs.
    if (zone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(CompactChecklistSource, TheFirstLineNamesWhereTheProgramGoes) {
    ModelHarness h;
    h.model().loading().createAdHoc(AdHocBroadcast::demo());
    EXPECT_EQ(State::sourceLine(h.model().broadcast()), "00000 · Offline test");
    // The model is cleared between broadcasts so that each line reflects just the one loaded last.
    h.model().reset().clear();
    h.model().loading().createAdHoc(youtubeAdHoc());
    EXPECT_EQ(State::sourceLine(h.model().broadcast()), "Ad-hoc · Local → YouTube");
    h.model().reset().clear();
    h.loadCode("52817");
    // The expected code is read from the loaded game instead of being written out, so the test
    // holds whatever code the game service double supplies.
    const auto& code = h.model().broadcast().gameSession().get()->game.broadcastCode;
    EXPECT_EQ(State::sourceLine(h.model().broadcast()), code.value_or("") + " · Local → YouTube");
}

}  // namespace
}  // namespace quelvo::model_test
