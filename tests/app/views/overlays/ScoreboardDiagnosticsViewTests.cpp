/*
 * Tests the diagnostics in two layers. Lines::of turns a snapshot, the read counters and a
 * rehearsal flag into label and value rows plus summary and hint texts, and is tested without a
 * window. ScoreboardDiagnosticsView then displays those lines, and is tested in a mapped window
 * for its texts and its two button signals. A score is followed through the stages received,
 * submitted, rendered and in program, so a stage that lags behind shows up as a differing row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../WindowDoubles.hpp"
#include "views/overlays/ScoreboardDiagnosticsView.hpp"

namespace quelvo::window_test {
namespace {

using Lines = ScoreboardDiagnosticsLines;
using Row = Lines::Row;

// Builds the record of one stage; without a clock argument the clock stays empty.
ScoreboardRenderTrace trace(std::int64_t home, std::int64_t away,
                            std::optional<std::string> clock = std::nullopt) {
    ScoreboardRenderTrace made;
    made.values.home = home;
    made.values.away = away;
    made.clock = std::move(clock);
    return made;
}

// Finds a row by label. A missing row gives a text that names the label, so a failed comparison
// says what was absent instead of crashing.
std::string valueOf(const Lines& lines, const std::string& label) {
    for (const Row& row : lines.rows) {
        if (row.label == label) return row.value;
    }
    return "(no row " + label + ")";
}

TEST(ScoreboardDiagnosticsLinesTest, BeforeTheFirstPollNothingHasTravelled) {
    const auto lines = Lines::of(Lines::Snapshot{}, {}, false);
    ASSERT_TRUE(lines);
    // Compares the whole list, so row order, labels and the wording for each empty stage are all
    // fixed here.
    EXPECT_EQ(lines->rows, (std::vector<Row>{{"Received", "No successful poll yet"},
                                             {"Submitted", "—"},
                                             {"Rendered", "—"},
                                             {"In program", "Not on screen"},
                                             {"Clock", "Not in program"},
                                             {"Read in progress", "No"},
                                             {"Last success", "None"}}));
    EXPECT_EQ(lines->requests, "Requests 0 · Successes 0 · Failures 0");
    EXPECT_EQ(lines->lastIssue, "Last issue: none");
    EXPECT_EQ(lines->hint,
              "Mark first, then try Refresh scores, then Hide/Show. Local reports include numeric "
              "scores and clock readings.");
    // No snapshot gives no lines at all, unlike the empty snapshot above, which gives placeholder
    // rows.
    EXPECT_FALSE(Lines::of(std::nullopt, {}, false));
}

TEST(ScoreboardDiagnosticsLinesTest, AScoreFollowedToTheProgramWithItsClock) {
    Lines::Snapshot snapshot;
    snapshot.received = trace(3, 12).values;
    snapshot.submitted = trace(3, 12);
    // The away score drops from 12 to 11 here and the home score from 3 to 2 at the next stage, so
    // each row can be traced to its own field. Submitted repeats the received score.
    snapshot.rendered = trace(3, 11);
    snapshot.composited = trace(2, 11, "4:20");
    // Selects the wording for a board that is on screen; without it the In program row reads "Not
    // on screen".
    snapshot.inProgram = true;
    ScoreUpdateDiagnostics reads;
    reads.attempts = 9;
    reads.successes = 7;
    reads.failures = 2;
    reads.lastFailure = ScoreUpdateIssue::invalidResponse;
    const auto lines = Lines::of(snapshot, reads, true);
    EXPECT_EQ(valueOf(*lines, "Received"), "3–12");
    EXPECT_EQ(valueOf(*lines, "Submitted"), "3–12");
    EXPECT_EQ(valueOf(*lines, "Rendered"), "3–11");
    EXPECT_EQ(valueOf(*lines, "In program"), "2–11");
    EXPECT_EQ(valueOf(*lines, "Clock"), "4:20");
    EXPECT_EQ(lines->requests, "Requests 9 · Successes 7 · Failures 2");
    EXPECT_EQ(lines->lastIssue, "Last issue: invalidResponse");
    EXPECT_EQ(lines->hint,
              "Mark and save first, then try Hide/Show. This local rehearsal polls scores "
              "automatically. Reports include numeric scores and clock readings.");

    // A composited board without a clock reads "Hidden", as opposed to "Not in program" when the
    // board is off screen.
    snapshot.composited->clock.reset();
    EXPECT_EQ(valueOf(*Lines::of(snapshot, reads, true), "Clock"), "Hidden");
    // With inProgram still true but no composited trace, the clock stays "Hidden" and the score
    // turns into a dash.
    snapshot.composited.reset();
    EXPECT_EQ(valueOf(*Lines::of(snapshot, reads, true), "Clock"), "Hidden");
    EXPECT_EQ(valueOf(*Lines::of(snapshot, reads, true), "In program"), "—");
}

TEST(ScoreboardDiagnosticsLinesTest, MillisecondsRoundDownAndBadNumbersShowNoAge) {
    struct Case {
        std::optional<double> milliseconds;
        const char* inFlight;
        const char* lastSuccess;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Whole seconds are cut, not rounded: 2500 ms gives 2s and 61900 ms gives 61s. Negative ages
    // become 0s, huge ones stop at 1000000000000s, and NaN or either infinity reads the same as no
    // value.
    const Case cases[] = {
        {2500, "2s", "2s ago"},       {61'900, "61s", "61s ago"},
        {999, "0s", "0s ago"},        {-4000, "0s", "0s ago"},
        {nan, "No", "None"},          {infinity, "No", "None"},
        {-infinity, "No", "None"},    {1e300, "1000000000000s", "1000000000000s ago"},
        {std::nullopt, "No", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFlight);
        Lines::Snapshot snapshot;
        // Both fields get the same input, so one table covers the two wordings, with and without
        // "ago".
        snapshot.requestInFlightMS = c.milliseconds;
        snapshot.lastSuccessAgeMS = c.milliseconds;
        const auto lines = Lines::of(snapshot, {}, false);
        EXPECT_EQ(valueOf(*lines, "Read in progress"), c.inFlight);
        EXPECT_EQ(valueOf(*lines, "Last success"), c.lastSuccess);
    }
    // Negative counters are shown as zero, so the line equals that of a fresh start.
    ScoreUpdateDiagnostics negative;
    negative.attempts = -3;
    negative.successes = -1;
    negative.failures = -7;
    EXPECT_EQ(Lines::of(Lines::Snapshot{}, negative, false)->requests,
              "Requests 0 · Successes 0 · Failures 0");
}

class ScoreboardDiagnosticsViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        view = std::make_unique<ScoreboardDiagnosticsView>();
        view->set_margin(16);
        view->set_size_request(370, -1);
        window.set_child(*view);
        window.present();
        // Presenting a window takes effect through the main loop, so setup waits until the view is
        // mapped before a test reads or clicks it.
        ASSERT_TRUE(view_test::iterateUntil([&] { return view->get_mapped(); }));
    }
    void TearDown() override {
        window.unset_child();
        // Destroyed once it has left the window, and before the window itself goes.
        view.reset();
        window.destroy();
    }

    Gtk::Window window;
    std::unique_ptr<ScoreboardDiagnosticsView> view;
};

TEST_F(ScoreboardDiagnosticsViewTest, WithoutASnapshotOnlyTheTitleShows) {
    view->show(std::nullopt);
    // The full list of shown texts is compared, so a leftover row or hint would fail the test.
    EXPECT_EQ(view_test::shownTexts(*view),
              std::vector<std::string>{"Score diagnostics · Private test"});
}

TEST_F(ScoreboardDiagnosticsViewTest, ShowsTheRowsAndAsksForMarksAndSaving) {
    Lines::Snapshot snapshot;
    snapshot.received = trace(3, 12).values;
    snapshot.requestInFlightMS = 2500;
    view->show(Lines::of(snapshot, {}, false));
    for (const char* text : {"Received", "3–12", "Read in progress", "2s", "Last issue: none"}) {
        EXPECT_TRUE(view_test::shows(*view, text)) << text;
    }
    // Separate counters prove that each button raises its own signal once and not the other's.
    int marks = 0;
    int saves = 0;
    view->signalMarkFreeze().connect([&] { ++marks; });
    view->signalSaveDiagnostics().connect([&] { ++saves; });
    view_test::click(view_test::button(*view, "Mark freeze"));
    view_test::click(view_test::button(*view, "Save diagnostics…"));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(saves, 1);
    view_test::screenshot(*view, "scoreboard-diagnostics");

    // The hint follows the rehearsal choice while the view stays up.
    view->show(Lines::of(snapshot, {}, true));
    EXPECT_TRUE(view_test::shows(
        *view,
        "Mark and save first, then try Hide/Show. This local rehearsal polls scores "
        "automatically. Reports include numeric scores and clock readings."));
}

}  // namespace
}  // namespace quelvo::window_test
