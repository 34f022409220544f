/*
 * Turns a snapshot of the scoreboard's stages, together with the score update counters, into ready
 * texts for a diagnostics view. Snapshot::of() converts the integer times to doubles, and of()
 * then builds the rows, the counter line and the hint, with a fixed wording wherever a value is
 * missing. Nothing is kept between calls.
 */
#include "views/overlays/ScoreboardDiagnosticsLines.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quelvo {
namespace {

const char* const dash = "—";
// Past any age a diagnostics view can meet, and still a whole number of seconds.
constexpr double longestMilliseconds = 1e15;

std::string summaryOf(const std::optional<ScoreboardRenderTrace>& trace) {
    return trace ? trace->values.summary() : dash;
}

std::string inProgram(const ScoreboardDiagnosticsLines::Snapshot& snapshot) {
    return snapshot.inProgram ? summaryOf(snapshot.composited) : "Not on screen";
}

std::string clockOnAir(const ScoreboardDiagnosticsLines::Snapshot& snapshot) {
    // Tested first, because a composited trace can be present while the scoreboard is out of the
    // program.
    if (!snapshot.inProgram) return "Not in program";
    // No trace at all and a trace without a clock read the same.
    if (!snapshot.composited || !snapshot.composited->clock) return "Hidden";
    return *snapshot.composited->clock;
}

// 2500 with the suffix "s ago" gives "2s ago"; a missing or non-finite time gives the text in
// none.
std::string secondsOr(std::optional<double> milliseconds, const char* suffix, const char* none) {
    const auto seconds = ScoreboardDiagnosticsLines::wholeSeconds(milliseconds);
    return seconds ? fmt::format("{}{}", *seconds, suffix) : none;
}

// A negative counter is shown as 0.
std::int64_t count(std::int64_t value) {
    return std::max<std::int64_t>(value, 0);
}

}  // namespace

ScoreboardDiagnosticsLines::Snapshot ScoreboardDiagnosticsLines::Snapshot::of(
    const ScoreboardDiagnosticSnapshot& snapshot) {
    const auto milliseconds = [](std::optional<std::int64_t> ms) {
        return ms ? std::optional<double>(double(*ms)) : std::nullopt;
    };
    // The fields are filled by position, so the order must match the struct's; exchanging the last
    // two would still compile.
    return {snapshot.received,
            snapshot.submitted,
            snapshot.rendered,
            snapshot.composited,
            snapshot.inProgram,
            milliseconds(snapshot.requestInFlightMS),
            milliseconds(snapshot.lastSuccessAgeMS)};
}

std::optional<long long> ScoreboardDiagnosticsLines::wholeSeconds(
    std::optional<double> milliseconds) {
    // NaN has to stop here: clamp() would pass it on, and converting it to an integer is
    // undefined.
    if (!milliseconds || !std::isfinite(*milliseconds)) return std::nullopt;
    // Clamping keeps the conversion below in range: 1999 gives 1, -5 gives 0, and the upper limit
    // 1e15 gives 1e12, which fits a long long.
    const double clamped = std::clamp(*milliseconds, 0.0, longestMilliseconds);
    return static_cast<long long>(std::floor(clamped / 1000));
}

std::optional<ScoreboardDiagnosticsLines> ScoreboardDiagnosticsLines::of(
    const std::optional<Snapshot>& snapshot, const ScoreUpdateDiagnostics& scoreUpdates,
    bool rehearsalSelected) {
    // Without a snapshot there are no lines at all, even when the counters hold something.
    if (!snapshot) return std::nullopt;
    ScoreboardDiagnosticsLines lines;
    lines.rows = {
        {"Received", snapshot->received ? snapshot->received->summary() : "No successful poll yet"},
        {"Submitted", summaryOf(snapshot->submitted)},
        {"Rendered", summaryOf(snapshot->rendered)},
        {"In program", inProgram(*snapshot)},
        {"Clock", clockOnAir(*snapshot)},
        {"Read in progress", secondsOr(snapshot->requestInFlightMS, "s", "No")},
        {"Last success", secondsOr(snapshot->lastSuccessAgeMS, "s ago", "None")},
    };
    lines.requests =
        fmt::format("Requests {} · Successes {} · Failures {}", count(scoreUpdates.attempts),
                    count(scoreUpdates.successes), count(scoreUpdates.failures));
    lines.lastIssue = fmt::format(
        "Last issue: {}", scoreUpdates.lastFailure ? rawValue(*scoreUpdates.lastFailure) : "none");
    lines.hint = rehearsalSelected
                     ? "Mark and save first, then try Hide/Show. This local rehearsal polls scores "
                       "automatically. Reports include numeric scores and clock readings."
                     : "Mark first, then try Refresh scores, then Hide/Show. Local reports include "
                       "numeric scores and clock readings.";
    return lines;
}

}  // namespace quelvo
