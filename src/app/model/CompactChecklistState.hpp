#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/BroadcastActions.hpp"
#include "model/InputApplicationState.hpp"

namespace quelvo {

class BroadcastState;

// What the pinned checklist shows, as first-match rules over one reading of the model; which
// action each of its buttons offers, and whether it may run, is the broadcast actions' table.
struct CompactChecklistState {
    using Snapshot = BroadcastSituation;

    // Where the phase row stands.
    enum class Row { pending, current, complete };
    enum class Tone { secondary, attention, success };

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
