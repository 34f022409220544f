#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/ScoreUpdateDiagnostics.hpp"
#include "diagnostics/ScoreboardDiagnosticSnapshot.hpp"
#include "engine/ScoreboardRenderTrace.hpp"
#include "engine/ScoreboardTraceValues.hpp"

namespace quelvo {

// What the scoreboard diagnostics view shows at one moment: a score followed from the score
// source to the program, the clock on air and the state of the score reads.
struct ScoreboardDiagnosticsLines {
    // The diagnostic snapshot's fields the view reads.
    struct Snapshot {
        std::optional<ScoreboardTraceValues> received;
        std::optional<ScoreboardRenderTrace> submitted;
        std::optional<ScoreboardRenderTrace> rendered;
        std::optional<ScoreboardRenderTrace> composited;
        bool inProgram = false;
        std::optional<double> requestInFlightMS;
        std::optional<double> lastSuccessAgeMS;

        static Snapshot of(const ScoreboardDiagnosticSnapshot& snapshot);
    };
    struct Row {
        std::string label;
        std::string value;
        bool operator==(const Row&) const = default;
    };

    static constexpr const char* title = "Score diagnostics · Private test";

    std::vector<Row> rows;
    std::string requests;
    std::string lastIssue;
    std::string hint;

    // Nothing without a snapshot: the view then shows only its title.
    static std::optional<ScoreboardDiagnosticsLines> of(const std::optional<Snapshot>& snapshot,
                                                        const ScoreUpdateDiagnostics& scoreUpdates,
                                                        bool rehearsalSelected);
    // The whole seconds of `milliseconds`, rounded down; a negative age counts as 0 and one that
    // is not a number as none.
    static std::optional<long long> wholeSeconds(std::optional<double> milliseconds);
};

}  // namespace quelvo
