#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/BroadcastChecklist.hpp"
#include "model/InputApplicationState.hpp"
namespace quelvo {

class BroadcastState;
class QuelvoModel;
class YouTubeLifecycle;

// What the pinned checklist shows and offers, as first-match rules over one reading of the
// model; the view draws it and hands the primary step to `performPrimary`.
struct CompactChecklistState {
    struct Snapshot {
        BroadcastChecklist::Snapshot checklist;
        bool offlineSample = false;
        bool engineFinalizing = false;
        std::optional<std::string> recordingFailure;
        bool youtubeBusy = false;
        bool checksRunning = false;
        bool applyingInputs = false;
        bool modelBusy = false;
        bool outputStarting = false;
        bool canApplyInputs = false;
        bool canStartYouTube = false;
        bool publishBlocked = false;
        bool hasWatchURL = false;
        bool youtubeStatusChecking = false;
        bool hasYouTubeClient = false;
        bool isNFHS = false;
        bool returnConfirmed = false;
        std::optional<std::string> inputChecklistHint;
        std::string youtubeLabel;
        std::string youtubeConnectionTitle = "Connect YouTube";
    };

    // Where the phase row stands.
    enum class Row { pending, current, complete };
    enum class Tone { secondary, attention, success };

    static Snapshot of(const QuelvoModel& model, const YouTubeLifecycle* lifecycle);

    static std::array<std::string, 4> titles(const Snapshot& s);
    static Row row(const Snapshot& s, int phase);
    static std::string phaseHint(const Snapshot& s);
    static std::string primaryTitle(const Snapshot& s);
    static bool primaryDisabled(const Snapshot& s);
    // "Saving…", "Recording on", "Recording saved", "Recording incomplete" (the last recording
    // failed) or "Recording off".
    static std::string recordingText(const Snapshot& s);
    // Beside "Recording incomplete": what ended the recording, or what it lost.
    static std::optional<std::string> recordingFailureText(const Snapshot& s);
    // Orange while the running program waits for changes or has a bad signal, green once it
    // runs on the chosen, healthy inputs.
    static Tone inputTone(const InputApplicationState& inputs);
    // An ISO 8601 start time in local time followed by the note that it is this computer's time;
    // any other text unchanged.
    static std::string formattedStart(const std::string& start);
    // The first line of the source block of a loaded broadcast.
    static std::string sourceLine(const BroadcastState& b);
};

}  // namespace quelvo
