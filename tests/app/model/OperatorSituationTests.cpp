/*
 * Checks how a plain snapshot of the program turns into the operator's messages and the six status
 * chips. No model, clock or engine is involved: a test fills in the fields of an OperatorSituation
 * and calls operatorMessages() or operatorStatuses(). Most cases are table rows that start from
 * running(), a healthy state with no messages, and change just the fields they are about. When two
 * conditions hold together, the rows show which one wins.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/OperatorSituation.hpp"
#include "outputs/PublisherStatus.hpp"

namespace quelvo {
namespace {

using Severity = OperatorMessage::Severity;
using Tone = OperatorStatus::Tone;

// The quiet baseline for the tables: running, with healthy signals and enough space. It has to
// produce no messages itself, because rows compare the complete list and an extra sentence here
// would break them all.
OperatorSituation running() {
    OperatorSituation s;
    s.status.running = true;
    s.status.cameraHealthy = true;
    s.status.audioHealthy = true;
    s.status.ambientHealthy = true;
    s.pipHealthy = true;
    for (CameraSignal& signal : s.status.cameras) signal.healthy = true;
    s.storageChecked = true;
    // Well above the 15'000'000'000 that gives a low-space warning in the table below.
    s.storageSpace = RecordingStorageSpace(50'000'000'000);
    return s;
}

// Returns a list with a single unresolved warning, so a row can use it directly as its whole
// expected result.
std::vector<OperatorMessage> warning(const std::string& text) {
    return {{text, Severity::warning, false}};
}

TEST(OperatorSituationTest, NothingToSayGivesNoMessageButAllSixChips) {
    // Default constructed, not taken from running(): even with nothing filled in, all chips are
    // present. Their order is fixed, and the chip table further down selects them by index, from 0
    // for Broadcast to 5 for Archive.
    const OperatorSituation idle;
    EXPECT_TRUE(idle.operatorMessages().empty());
    const auto chips = idle.operatorStatuses();
    std::vector<std::string> titles;
    for (const auto& chip : chips) titles.push_back(chip.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Broadcast", "Program", "Camera", "Audio", "Score",
                                                "Archive"}));
}

TEST(OperatorSituationTest, EachRowSaysItsOwnSentence) {
    // arrange changes a new baseline and expected is the complete message list, so a row also
    // fails when an unrelated message appears.
    struct Case {
        const char* name;
        std::function<void(OperatorSituation&)> arrange;
        std::vector<OperatorMessage> expected;
    };
    const Case cases[] = {
        {"engine error",
         [](auto& s) { s.status.lastError = "Encoder failed."; },
         {{"Encoder failed.", Severity::error, false}}},
        {"empty texts say nothing",
         [](auto& s) {
             // An empty text can come from a list entry or from a single field; neither may
             // produce a blank message.
             s.notices = {""};
             s.controllerClockWarning = "";
         },
         {}},
        {"unread free space blocks",
         [](auto& s) { s.storageSpace = RecordingStorageSpace(std::nullopt); },
         {{"Recording disk space could not be checked. Open Storage and refresh before "
           "recording.",
           Severity::error, false}}},
        {"low space warns",
         [](auto& s) { s.storageSpace = RecordingStorageSpace(15'000'000'000); },
         {{*RecordingStorageSpace(15'000'000'000).warning(), Severity::warning, false}}},
        {"space unchecked says nothing",
         [](auto& s) {
             // The same unread space is an error in an earlier row. Here the check has not been
             // made, so the missing value means nothing yet.
             s.storageChecked = false;
             s.storageSpace = RecordingStorageSpace(std::nullopt);
         },
         {}},
        {"reconnecting shows the publisher's own text, never a transport error",
         [](auto& s) {
             // The expected sentence is publisherMessage itself; nothing is added to it.
             s.publisherState = "reconnecting";
             s.publisherMessage = PublisherStatus::interruptedMessage;
         },
         warning(PublisherStatus::interruptedMessage)},
        {"weak camera two",
         [](auto& s) {
             // Camera indexes start at 0 but their names at 1, so cameras[1] is reported as Camera
             // 2. The signal's own message is placed in the middle of the sentence.
             s.status.cameras[1].weakConnection = true;
             s.status.cameras[1].message = "Late frames";
         },
         warning("Camera 2: Late frames. Move closer to the router or enable Low bandwidth on "
                 "the phone.")},
        {"active camera lost on the waiting screen",
         [](auto& s) {
             // The ID tells a lost camera from a slot that was never filled; a later row leaves it
             // out and gets no message. With pregame set, the sentence speaks of the waiting
             // screen.
             s.cameraIDs[0] = "cam-1";
             s.status.cameraHealthy = false;
             s.status.pregame = true;
         },
         warning("Camera unavailable \u2014 waiting screen continues. Check camera before "
                 "returning.")},
        {"active camera lost on air",
         [](auto& s) {
             // Neither a waiting screen nor a clip covers the loss, so viewers see the standby
             // slate. The message names the camera and advises a cut.
             s.cameraIDs[0] = "cam-1";
             s.status.cameraHealthy = false;
             s.status.camera = "USB Camera";
         },
         warning("Camera: USB Camera \u2014 showing standby slate. Cut to another ready "
                 "camera.")},
        {"active camera lost under a clip being prepared",
         [](auto& s) {
             // A clip that is still being prepared already counts as covering the picture, so the
             // sentence is the one for a clip, not the one for the slate.
             s.cameraIDs[0] = "cam-1";
             s.status.cameraHealthy = false;
             s.status.clips.preparingVisual = 2;
         },
         warning("Camera unavailable \u2014 clip continues. Check camera before returning.")},
        {"a camera holding its frame is not lost",
         [](auto& s) {
             // The health flag is false here too, but a held frame still fills the picture and the
             // loss is not reported.
             s.cameraIDs[0] = "cam-1";
             s.status.cameraHealthy = false;
             s.status.cameras[0].holdingFrame = true;
         },
         {}},
        {"slate without a camera is not lost", [](auto& s) { s.status.cameraHealthy = false; }, {}},
        {"another configured camera without signal",
         [](auto& s) {
             // running() marks this camera healthy, so the row has to clear that as well as
             // configure it. Index 2 is reported as Camera 3.
             s.status.cameras[2].configured = true;
             s.status.cameras[2].healthy = false;
             s.status.cameras[2].message = "No signal";
         },
         warning("Camera 3: No signal")},
        {"commentary and ambient without samples",
         [](auto& s) {
             // Two separate messages, commentary before ambient, each with its own status text
             // after the colon.
             s.audioID = "mic";
             s.ambientID = "amb";
             s.status.audioHealthy = false;
             s.status.ambientHealthy = false;
             s.status.audio = "No samples";
             s.status.ambient = "Silent";
         },
         {{"Commentary: No samples", Severity::warning, false},
          {"Ambient: Silent", Severity::warning, false}}},
        {"picture-in-picture lost",
         [](auto& s) {
             s.pipVisible = true;
             s.pipHealthy = false;
         },
         warning("PiP signal lost \u2014 hidden until its camera returns. Main program "
                 "continues.")},
        {"picture-in-picture of the active camera says nothing",
         [](auto& s) {
             // Differs from the row above in pipCamera alone. When the inset is the camera already
             // on the program, its loss is not reported a second time.
             s.pipVisible = true;
             s.pipHealthy = false;
             s.pipCamera = CameraSlot::one;
         },
         {}},
        {"clipping in all three",
         [](auto& s) {
             // The counts 1, 3 and 2 do not appear in the sentences: one clipped sample is enough,
             // and a higher count changes neither text nor order.
             s.status.level.clippedSamples = 1;
             s.status.ambientLevel.clippedSamples = 3;
             s.status.mixLevel.clippedSamples = 2;
         },
         {{"Commentary clipping \u2014 lower board output or gain.", Severity::warning, false},
          {"Ambient clipping \u2014 lower camera/board output or ambient gain.", Severity::warning,
           false},
          {"Mix clipping \u2014 lower a source gain.", Severity::warning, false}}},
        {"stale scores of a loaded game",
         [](auto& s) {
             // The score status is shown word for word, and as a warning because a game is loaded.
             s.gameSession = true;
             s.scoreboardStale = true;
             s.scoreStatus = "Score delayed 12 s";
         },
         warning("Score delayed 12 s")},
        {"stale scores of an ad-hoc broadcast say nothing",
         [](auto& s) {
             // The same stale flag and text as above; just the kind of session differs, and that
             // is enough to keep quiet.
             s.adHocSession = true;
             s.scoreboardStale = true;
             s.scoreStatus = "Score delayed 12 s";
         },
         {}},
        {"plain RTMP to NFHS",
         [](auto& s) {
             // Plain RTMP gives a warning either way. isNFHS chooses the sentence, not whether
             // there is one.
             s.destinationServer = "rtmp://ingest.example/live";
             s.isNFHS = true;
         },
         warning("NFHS requires outbound RTMP on port 1935. If the school network blocks it, "
                 "use an approved connection or ask IT to enable the NFHS destination.")},
        {"plain RTMP elsewhere",
         [](auto& s) { s.destinationServer = "rtmp://a.rtmp.youtube.com/live2"; },
         warning("Standard RTMP may be blocked by school networks. Configure secure RTMPS / 443 "
                 "in the event assignment.")},
        {"RTMPS says nothing",
         [](auto& s) { s.destinationServer = "rtmps://a.rtmp.youtube.com:443/live2"; },
         {}},
        {"upper-case scheme", [](auto& s) { s.destinationServer = "RTMP://host/live"; }, {}},
        {"not a URL", [](auto& s) { s.destinationServer = "not a url"; }, {}},
        {"dropped writes",
         [](auto& s) {
             // Three dropped video writes are enough for the message. The zero for audio is still
             // printed, and the 7 recovered ticks are added at the end.
             s.status.droppedFrames = 3;
             s.status.droppedAudioBuffers = 0;
             s.status.recoveredTicks = 7;
         },
         warning("Dropped recording writes this session: 3 video / 0 audio. Recovered ticks: "
                 "7.")},
    };
    for (const Case& c : cases) {
        // Built again for every row, so changes made by one arrange function never reach the next.
        OperatorSituation s = running();
        c.arrange(s);
        EXPECT_EQ(s.operatorMessages(), c.expected) << c.name;
    }
}

TEST(OperatorSituationTest, StoppedProgramHidesEverySignalMessage) {
    OperatorSituation s = running();
    // The signal faults set below would give messages while the program runs. With running off,
    // all of them must stay quiet.
    s.status.running = false;
    s.cameraIDs[0] = "cam-1";
    s.status.cameraHealthy = false;
    s.audioID = "mic";
    s.status.audioHealthy = false;
    s.status.cameras[1].weakConnection = true;
    s.pipVisible = true;
    s.pipHealthy = false;
    s.status.mixLevel.clippedSamples = 9;
    EXPECT_TRUE(s.operatorMessages().empty());
}

TEST(OperatorSituationTest, TheFirstRowOfATextWinsAndInfoGoesLast) {
    OperatorSituation s = running();
    s.checkFeedback = OperatorMessage{"Checks passed.", Severity::info, false};
    // The same text as lastError below. The engine error comes earlier in the list and wins, so
    // one message remains, with severity error.
    s.notices = {"Disk trouble."};
    s.status.lastError = "Disk trouble.";
    s.controllerClockWarning = "Clock lost.";
    s.status.droppedFrames = 1;
    const auto messages = s.operatorMessages();
    // Five texts go in and four messages come out: the shared one, the clock, the dropped writes
    // and the check result. The check feedback was set first but is listed last because it is
    // info.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], (OperatorMessage{"Disk trouble.", Severity::error, false}));
    EXPECT_EQ(messages[1].text, "Clock lost.");
    EXPECT_EQ(messages[3], (OperatorMessage{"Checks passed.", Severity::info, false}));
}

TEST(OperatorSituationTest, ChipsFollowTheirTables) {
    // chip is the index in the row of six. Value and color are both compared, since different
    // texts can share a color.
    struct Case {
        const char* name;
        std::function<void(OperatorSituation&)> arrange;
        std::size_t chip;
        std::string value;
        Tone color;
    };
    // Checklist states become title case, so ON AIR reads On Air. Clip slots count from 0, so
    // visualSlot 2 reads Clip 3.
    const Case cases[] = {
        {"on air", [](auto& s) { s.checklistStatus = "ON AIR"; }, 0, "On Air", Tone::red},
        {"test saved", [](auto& s) { s.checklistStatus = "TEST SAVED"; }, 0, "Test Saved",
         Tone::secondary},
        {"clip picture", [](auto& s) { s.status.clips.visualSlot = 2; }, 1, "Clip 3", Tone::green},
        {"intermission",
         [](auto& s) {
             // The break message refines the waiting screen: with intermission it is named, while
             // pregame alone reads Starting soon in the next row.
             s.status.pregame = true;
             s.breakMessage = BreakMessage::intermission;
         },
         1, "Intermission", Tone::green},
        {"starting soon", [](auto& s) { s.status.pregame = true; }, 1, "Starting soon",
         Tone::green},
        {"standby", [](auto& s) { s.status.running = false; }, 1, "Standby", Tone::secondary},
        {"weak and holding",
         [](auto& s) {
             // Both conditions are set to show which wins: the held frame is reported, not the
             // weak connection.
             s.status.cameras[0].weakConnection = true;
             s.status.cameras[0].holdingFrame = true;
         },
         2, "Holding frame", Tone::orange},
        {"weak", [](auto& s) { s.status.cameras[0].weakConnection = true; }, 2, "Weak connection",
         Tone::orange},
        {"healthy camera two", [](auto& s) { s.status.activeCamera = CameraSlot::two; }, 2,
         "Camera 2", Tone::green},
        {"slate", [](auto& s) { s.status.cameraHealthy = false; }, 2, "Slate", Tone::secondary},
        {"not ready",
         [](auto& s) {
             // As in the slate row the camera is not healthy, but here a camera has been chosen,
             // so it is Not ready rather than Slate.
             s.status.cameraHealthy = false;
             s.cameraIDs[0] = "cam";
         },
         2, "Not ready", Tone::secondary},
        {"receiving", [](auto& s) { s.audioID = "mic"; }, 3, "Receiving", Tone::green},
        {"no samples",
         [](auto& s) {
             s.audioID = "mic";
             s.status.audioHealthy = false;
         },
         3, "No samples", Tone::secondary},
        {"test tone",
         [](auto& s) {
             // No audio ID is set, so the text comes from the test tone alone.
             s.testTone = true;
             s.status.audioHealthy = false;
         },
         3, "Test tone", Tone::secondary},
        {"local scores",
         [](auto& s) {
             // Local scoring wins over the ad-hoc session, which would otherwise read Manual.
             s.localScoring = true;
             s.adHocSession = true;
             s.hasLoadedSession = true;
         },
         4, "Local", Tone::green},
        {"manual scores",
         [](auto& s) {
             // An ad-hoc session wins over stale scores: the chip reads Manual, not Delayed.
             s.adHocSession = true;
             s.scoreboardStale = true;
             s.hasLoadedSession = true;
         },
         4, "Manual", Tone::secondary},
        {"delayed",
         [](auto& s) {
             // Stale scores matter once a session is loaded. Without the flag the chip reads
             // Connected, and without a session Not loaded.
             s.scoreboardStale = true;
             s.hasLoadedSession = true;
         },
         4, "Delayed", Tone::secondary},
        {"connected", [](auto& s) { s.hasLoadedSession = true; }, 4, "Connected", Tone::green},
        {"not loaded", [](auto&) {}, 4, "Not loaded", Tone::secondary},
        {"saving",
         [](auto& s) {
             // Finalizing wins over recording, so the chip changes to Saving while the recording
             // flag is still set.
             s.status.finalizing = true;
             s.status.recording = true;
         },
         5, "Saving\u2026", Tone::red},
        {"recording", [](auto& s) { s.status.recording = true; }, 5, "Recording", Tone::red},
        {"stopped", [](auto&) {}, 5, "Stopped", Tone::secondary},
    };
    for (const Case& c : cases) {
        OperatorSituation s = running();
        c.arrange(s);
        // Copied, so the checks do not depend on how long the list returned by operatorStatuses()
        // lives.
        const OperatorStatus chip = s.operatorStatuses()[c.chip];
        EXPECT_EQ(chip.value, c.value) << c.name;
        EXPECT_EQ(chip.color, c.color) << c.name;
    }
}

TEST(OperatorSituationTest, CameraNoteJoinsTheNonEmptyParts) {
    OperatorSituation s = running();
    s.status.camera = "USB Camera";
    // An empty part is left out together with its separator, so the note is just the name with no
    // line break after it. Once the format is filled in, the two are joined by one line break.
    s.status.cameraFormat = "";
    EXPECT_EQ(s.operatorStatuses()[2].note, "USB Camera");
    s.status.cameraFormat = "1280x720 30 fps";
    EXPECT_EQ(s.operatorStatuses()[2].note, "USB Camera\n1280x720 30 fps");
}

}  // namespace
}  // namespace quelvo
