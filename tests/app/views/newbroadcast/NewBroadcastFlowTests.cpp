/*
 * Drives the flow behind the new broadcast sheet without any widgets. A test opens the flow over a
 * ModelHarness, chooses a route, edits the draft, steps forward or back, then reads the page, the
 * issue text and the model's broadcast state. Work posted to the harness's main queue shows after
 * the test runs that queue, so several checks come after runUntilIdle(). Settings such as the info
 * dictionary, the saved game store and relay test mode go into the harness before open() builds
 * the flow. Closing the sheet is a callback that counts, which leaves the flow alive for questions
 * about its state afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/GameServiceDoubles.hpp"
#include "app/model/ModelHarness.hpp"
#include "base/QuelvoError.hpp"
#include "model/BroadcastState.hpp"
#include "model/NewBroadcastFlow.hpp"
#include "model/ProgramControl.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo::model_test {
namespace {

using nlohmann::json;
using Route = NewBroadcastFlow::Route;
using Page = NewBroadcastFlow::Page;
using Step = BroadcastSetupDraft::Step;

// Four people joined by three zero-width joiners: one character to a reader, but 7 code points and
// 25 bytes in UTF-8. Limits checked with it show whether the flow counts what a reader sees or
// what the string stores.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";

// Zero or negative times gives an empty string. repeated(family, 81) is 81 characters to a reader,
// yet 567 code points and 2025 bytes.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The flow pointer is empty until open() runs, so edit(), fillDraft() and continueTo() need open()
// first. The model accessors work without it, as they go to the harness.
class NewBroadcastFlowTest : public ::testing::Test {
  protected:
    // The flow is built on the harness's model and its callback captures this fixture, so it has
    // to go while both still stand.
    ~NewBroadcastFlowTest() override { flow.reset(); }

    // Builds the flow and tells it that it has appeared, as showing the sheet would. A second call
    // replaces the flow, which leaves references from the first one dangling, but keeps the same
    // model and does not reset dismissals.
    NewBroadcastFlow& open() {
        flow = std::make_unique<NewBroadcastFlow>(harness.model(), [this] { ++dismissals; });
        flow->appear();
        return *flow;
    }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    ProgramControl& program() { return harness.model().program(); }
    void edit(const std::function<void(BroadcastSetupDraft&)>& change) { flow->editDraft(change); }
    // A draft that passes every step, published with a YouTube stream key.
    void fillDraft() {
        // Four fields are enough: the sport, server, venue and date keep the draft's defaults,
        // which the steps accept. Tests that need a refusal spoil one of these fields afterwards.
        edit([](BroadcastSetupDraft& d) {
            d.title = "North vs South";
            d.home.name = "North";
            d.away.name = "South";
            d.streamKey = Secret("abcd-efgh-ijkl-mnop");
        });
    }
    // Presses forward until the wanted step shows. A failed ASSERT leaves this helper and not the
    // calling test, so the test's own checks still run after it.
    void continueTo(Step step) {
        while (flow->step() != step) {
            // On the review the title is "Prepare broadcast". Asking for a step that already lies
            // behind therefore fails here and cannot prepare a broadcast by accident.
            ASSERT_EQ(flow->forwardTitle(), "Continue");
            const Step before = flow->step();
            flow->forward();
            // A refused forward() leaves the step as it was, and without this check the loop would
            // never end. The flow's issue is printed to say what held it back.
            ASSERT_NE(flow->step(), before) << flow->issue().value_or("");
        }
    }

    // Declared before the flow, so that it is destroyed after it.
    ModelHarness harness;
    std::unique_ptr<NewBroadcastFlow> flow;
    // How often the flow asked to be closed. Tests compare it with exactly 1 to catch a sheet that
    // closes twice.
    int dismissals = 0;
};

TEST_F(NewBroadcastFlowTest, ACodeIsFiveAsciiDigitsOnceTrimmed) {
    // Spaces are trimmed at both ends, Unicode ones included: U+3000 in front and U+00A0 behind
    // still leave 12345. A space or line break between digits is not removed and fails the code.
    // Fullwidth and Arabic-Indic digits are refused although Unicode classes them as digits, and
    // "+1234" has five characters but four digits.
    const std::pair<const char*, bool> cases[] = {
        {"12345", true},
        {" 12345 ", true},
        {"\n12345\t", true},
        {"\u300012345\u00A0", true},
        {"1234", false},
        {"123456", false},
        {"12 45", false},
        {"1234a", false},
        {"12\n345", false},
        {"\uFF11\uFF12\uFF13\uFF14\uFF15", false},
        {"\u0661\u0662\u0663\u0664\u0665", false},
        {"+1234", false},
        {"", false},
    };
    for (const auto& [code, valid] : cases) {
        EXPECT_EQ(NewBroadcastFlow::isValidCode(code), valid) << code;
    }
}

TEST_F(NewBroadcastFlowTest, LoadingStoresTheTrimmedCodeAndTheSessionClosesTheSheetOnce) {
    open().choose(Route::code);
    // A key typed on the way must not survive the load, even though the code route never uses it.
    edit([](BroadcastSetupDraft& d) { d.streamKey = Secret("typed-key"); });
    // Five fullwidth digits: the flow has to refuse them itself, since nothing here goes through a
    // button that could be disabled.
    broadcast().setGameCode("\uFF15\uFF12\uFF18\uFF11\uFF17");
    flow->loadCode();
    // The queue is emptied before the count is read, so a request that had merely been posted
    // would be seen.
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.games.resolves.pending(), 0u);

    // The stored code changes from " 52817\n" to "52817" when loading starts. The request then
    // stays unanswered, which is the state in which cancel and the code row are disabled.
    broadcast().setGameCode(" 52817\n");
    flow->loadCode();
    harness.main.runUntilIdle();
    EXPECT_EQ(broadcast().gameCode().get(), "52817");
    EXPECT_FALSE(flow->cancelEnabled());
    EXPECT_FALSE(flow->codeRowEnabled());
    EXPECT_EQ(dismissals, 0);
    // The answer delivers the session. Since the callback merely counts, the same flow can be
    // asked again and now stands on the reset page, with no back button and no forward title.
    harness.answerLoad(sessionOf());
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(flow->draft().streamKey.empty());
    EXPECT_EQ(flow->page(), Page::reset);
    EXPECT_FALSE(flow->backShown());
    EXPECT_EQ(flow->forwardTitle(), std::nullopt);
}

TEST_F(NewBroadcastFlowTest, AResetTurnsTheSheetBackIntoItsRouteWithoutClosingIt) {
    // Loading before open() makes the flow begin on the reset page instead of the route choice.
    harness.loadCode("52817");
    open();
    EXPECT_EQ(flow->page(), Page::reset);
    EXPECT_EQ(flow->title(), "New Broadcast");
    EXPECT_FALSE(flow->showsProgress());
    flow->askReset();
    EXPECT_TRUE(flow->confirmReset());
    // Declining leaves the session loaded, so the question has to be asked again before it can be
    // accepted.
    flow->answerReset(false);
    EXPECT_EQ(flow->page(), Page::reset);
    flow->askReset();
    flow->answerReset(true);
    harness.main.runUntilIdle();
    EXPECT_EQ(flow->page(), Page::routeChoice);
    // A session that goes away must not be mistaken for one that arrived, which is what closes the
    // sheet.
    EXPECT_EQ(dismissals, 0);
}

// Runs one table against a single flow. For each case it returns to the event step, applies the
// change, walks to the step under test and presses forward once: a problem must hold the step and
// show its text, and no problem must move on with the issue cleared.
TEST_F(NewBroadcastFlowTest, EachStepStopsOnItsFirstProblemWithTheDraftsText) {
    open().choose(Route::create);
    const std::string enterTitle = "Enter a broadcast title (up to 160 characters).";
    const std::string enterTeams = "Enter both team names (up to 160 characters each).";
    const std::string invalid = "The assigned streaming destination is invalid.";
    struct Case {
        const char* name;
        Step step;
        std::function<void(BroadcastSetupDraft&)> change;
        std::optional<std::string> problem;
    };
    // The order of the rows matters, because the draft is carried from one case to the next. A row
    // has to undo whatever an earlier one spoiled on a step before its own, or continueTo() would
    // stop short. The limit is 160 characters: 159 letters and one family emoji pass, 160 letters
    // and the emoji do not.
    const Case cases[] = {
        {"blank title", Step::event, [](auto& d) { d.title = " \n "; }, enterTitle},
        {"161 characters", Step::event, [](auto& d) { d.title = std::string(161, 't'); },
         enterTitle},
        {"160 characters", Step::event, [](auto& d) { d.title = std::string(160, 't'); },
         std::nullopt},
        {"an emoji past the limit", Step::event,
         [](auto& d) { d.title = std::string(160, 't') + family; }, enterTitle},
        {"an emoji at the limit", Step::event,
         [](auto& d) { d.title = std::string(159, 't') + family; }, std::nullopt},
        {"blank subject", Step::event,
         [](auto& d) {
             // With isSport off the event is described by a subject, and two spaces count as none.
             d.title = "Senior night";
             d.isSport = false;
             d.subject = "  ";
         },
         "Enter a subject (up to 160 characters)."},
        {"long venue", Step::event,
         [](auto& d) {
             // Turning isSport back on takes the blank subject out of play, so the venue is the
             // one thing left to complain about.
             d.isSport = true;
             d.venue = std::string(161, 'v');
         },
         "Keep the subtitle and venue under 160 characters."},
        {"no away team", Step::branding,
         [](auto& d) {
             // The overlong venue is cleared because it would stop the walk on the event step,
             // before the teams are reached.
             d.venue = "";
             d.home.name = "North";
             d.away.name = "";
         },
         enterTeams},
        {"81 family emoji", Step::branding, [](auto& d) { d.away.name = repeated(family, 81); },
         std::nullopt},
        {"160 family emoji", Step::branding, [](auto& d) { d.away.name = repeated(family, 160); },
         std::nullopt},
        {"161 family emoji", Step::branding, [](auto& d) { d.away.name = repeated(family, 161); },
         enterTeams},
        {"long mascot", Step::branding,
         [](auto& d) {
             // A plain name replaces the 161 emoji of the case before, leaving the mascot as the
             // only problem on this step.
             d.away.name = "South";
             d.home.mascot = std::string(161, 'm');
         },
         "Keep mascot names under 160 characters."},
        {"empty key", Step::destination, [](auto& d) { d.home.mascot = ""; }, invalid},
        {"key with spaces", Step::destination, [](auto& d) { d.streamKey = Secret("abcd efgh"); },
         invalid},
        {"http watch link", Step::destination,
         [](auto& d) {
             // The key is now acceptable, so the refusal comes from the link: its host is right
             // but its scheme is http.
             d.streamKey = Secret("abcd-efgh");
             d.watchLink = "http://www.youtube.com/watch?v=dQw4w9WgXcQ";
         },
         "Use a valid HTTPS YouTube watch link, or leave it blank."},
        {"another server", Step::destination,
         [](auto& d) {
             // An empty link is allowed. The scheme and port of this server look usual, and it is
             // the host that is not among the supported ones.
             d.watchLink = "";
             d.server = "rtmps://ingest.example.com:443/live";
         },
         "Use an assigned YouTube or approved NFHS destination. This endpoint is not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back is allowed from whichever step the case before ended on, and it needs no
        // valid draft.
        flow->goToStep(Step::event);
        edit(c.change);
        if (c.step != Step::event) continueTo(c.step);
        flow->forward();
        if (c.problem) {
            EXPECT_EQ(flow->step(), c.step);
            EXPECT_EQ(flow->issue(), c.problem);
        } else {
            EXPECT_NE(flow->step(), c.step);
            EXPECT_EQ(flow->issue(), std::nullopt);
        }
    }
}

TEST_F(NewBroadcastFlowTest, ReviewReportsTheEarliestStepsProblemFirst) {
    open().choose(Route::create);
    fillDraft();
    continueTo(Step::review);
    // Plants a fault on three steps at once, the last step's first, so the order of the messages
    // cannot come from the order of the edits.
    edit([](BroadcastSetupDraft& d) {
        d.streamKey = Secret();
        d.away.name = "";
        d.title = "";
    });
    // Each pair is a repair and the message that must surface once it is made. The key is never
    // repaired, so the walk ends with the destination's problem and no session.
    const std::vector<std::pair<std::function<void(BroadcastSetupDraft&)>, std::string>> fixes = {
        {[](auto& d) { d.title = "North vs South"; },
         "Enter both team names (up to 160 characters each)."},
        {[](auto& d) { d.away.name = "South"; }, "The assigned streaming destination is invalid."},
    };
    // Forward on the review checks the earlier steps again, event before branding before
    // destination, and stays on the review whichever of them fails.
    flow->forward();
    EXPECT_EQ(flow->issue(), "Enter a broadcast title (up to 160 characters).");
    for (const auto& [fix, next] : fixes) {
        edit(fix);
        flow->forward();
        EXPECT_EQ(flow->issue(), next);
        EXPECT_EQ(flow->step(), Step::review);
    }
    EXPECT_FALSE(broadcast().adHocSession().get());
}

TEST_F(NewBroadcastFlowTest, PrepareLoadsTheBroadcastAndForgetsTheKey) {
    open().choose(Route::create);
    fillDraft();
    continueTo(Step::review);
    ASSERT_EQ(flow->forwardTitle(), "Prepare broadcast");
    // The session is there when forward() returns, with no queue to run. The key has moved to the
    // broadcast's destination, and the draft's copy is cleared.
    flow->forward();
    ASSERT_TRUE(broadcast().adHocSession().get());
    EXPECT_EQ(broadcast().adHocSession().get()->title(), "North vs South");
    EXPECT_EQ(broadcast().destination()->streamKey().reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_TRUE(flow->draft().streamKey.empty());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(flow->issue(), std::nullopt);
}

TEST_F(NewBroadcastFlowTest, ALocalRehearsalIsPreparedWithoutADestinationWhateverTheKeyHolds) {
    open().choose(Route::create);
    fillDraft();
    // Both values would be refused for a streamed broadcast. With localOnly set neither is
    // checked, the session gets no destination, and the unused key is still wiped.
    edit([](BroadcastSetupDraft& d) {
        d.localOnly = true;
        d.streamKey = Secret("not a key");
        d.server = "rtmp://elsewhere.example/live";
    });
    EXPECT_FALSE(flow->destinationPageShowsKey());
    continueTo(Step::review);
    flow->forward();
    ASSERT_TRUE(broadcast().adHocSession().get());
    EXPECT_FALSE(broadcast().adHocSession().get()->destination());
    EXPECT_TRUE(flow->draft().streamKey.empty());
}

TEST_F(NewBroadcastFlowTest, NothingIsPreparedWhileTheModelIsBusyOrTheProgramRuns) {
    open().choose(Route::create);
    fillDraft();
    continueTo(Step::review);
    // The draft is complete and on the review, so being busy is the only reason left for refusing.
    setForTest(program().busy(), true);
    EXPECT_FALSE(flow->forwardEnabled());
    // Called although forwardEnabled() is false: the flow has to hold the rule itself and not rely
    // on a disabled button.
    flow->forward();
    EXPECT_FALSE(broadcast().adHocSession().get());
    // Busy is cleared first, so that the running program alone accounts for the disabled states
    // below.
    setForTest(program().busy(), false);
    harness.runWithAppliedInputs();
    EXPECT_FALSE(flow->forwardEnabled());
    EXPECT_FALSE(flow->createCardEnabled());
    EXPECT_EQ(flow->draft().streamKey.reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(dismissals, 0);
}

TEST_F(NewBroadcastFlowTest, BackWalksTheStepsThenLeavesTheRouteWithoutTheKey) {
    open().choose(Route::create);
    fillDraft();
    continueTo(Step::review);
    // The review is where the walk begins, so three presses of back reach the event step, with the
    // key kept throughout.
    const Step expected[] = {Step::destination, Step::branding, Step::event};
    for (Step step : expected) {
        flow->back();
        EXPECT_EQ(flow->step(), step);
        EXPECT_EQ(flow->route(), Route::create);
        EXPECT_EQ(flow->draft().streamKey.reveal(), "abcd-efgh-ijkl-mnop");
    }
    // The fourth press leaves the route. The key is dropped at that point, while the titles and
    // names stay for a return to the route, which begins again at the event page.
    flow->back();
    EXPECT_EQ(flow->route(), std::nullopt);
    EXPECT_TRUE(flow->draft().streamKey.empty());
    EXPECT_EQ(flow->draft().title, "North vs South");
    EXPECT_EQ(flow->draft().away.name, "South");
    flow->choose(Route::create);
    EXPECT_EQ(flow->page(), Page::event);
}

TEST_F(NewBroadcastFlowTest, TheProgressGoesBackOrStaysButNeverAhead) {
    open().choose(Route::create);
    fillDraft();
    continueTo(Step::destination);
    // A finished step has a check mark, the current one its number filled, and a later one its
    // number in outline.
    EXPECT_EQ(flow->stepSymbol(Step::event), "checkmark.circle.fill");
    EXPECT_EQ(flow->stepSymbol(Step::destination), "3.circle.fill");
    EXPECT_EQ(flow->stepSymbol(Step::review), "4.circle");
    // Moves on to the review before jumping back, so the refusal below shows that having visited a
    // step once does not allow a jump ahead to it.
    flow->forward();
    flow->goToStep(Step::branding);
    EXPECT_EQ(flow->step(), Step::branding);
    flow->goToStep(Step::review);
    EXPECT_EQ(flow->step(), Step::branding);
    EXPECT_EQ(flow->stepState(Step::review), NewBroadcastFlow::StepState::later);
}

TEST_F(NewBroadcastFlowTest, DisappearingForgetsTheKeyAndNothingElse) {
    open().choose(Route::create);
    fillDraft();
    // The route and the title outlive the sheet's disappearance; the key alone is dropped.
    flow->disappear();
    EXPECT_TRUE(flow->draft().streamKey.empty());
    EXPECT_EQ(flow->draft().title, "North vs South");
    EXPECT_EQ(flow->route(), Route::create);
}

TEST_F(NewBroadcastFlowTest, TheReviewShowsWhatWasTypedRowByRow) {
    open().choose(Route::create);
    const auto rows = [&] {
        std::vector<std::string> shown;
        for (const auto& row : flow->reviewRows()) {
            // The "When" row holds the draft's date, which these tests do not set, so its text
            // cannot be compared.
            if (row.label != "When") shown.push_back(row.label + "=" + row.value);
        }
        return shown;
    };
    // The spaces around the home name are left in on purpose: the row shows " North " as typed,
    // hence the two spaces before "vs".
    edit([](BroadcastSetupDraft& d) {
        d.title = "Senior Night";
        d.home.name = " North ";
        d.away.name = "South";
        d.venue = "Main Gym";
    });
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "Event=Volleyball", "Teams= North  vs South", "Venue=Main Gym",
                          "Destination=YouTube \u00B7 Stream key", "End event=In YouTube Studio"}));
    // Edits the same draft further. Without a sport the Teams row goes, though the away name is
    // still "South"; the empty venue loses its row; and a local rehearsal has no "End event" row.
    edit([](BroadcastSetupDraft& d) {
        d.isSport = false;
        d.subject = "Celebration";
        d.subtitle = "Class of 2027";
        d.home.name = "";
        d.venue = "";
        d.localOnly = true;
    });
    EXPECT_EQ(rows(), (std::vector<std::string>{"Event=Celebration \u00B7 Class of 2027",
                                                "Destination=Local rehearsal"}));
}

TEST_F(NewBroadcastFlowTest, SavedGameLabelsFollowTheirSummaries) {
    EXPECT_EQ(savedGameLabel(nullptr), "Local game \u00B7 ");
    // The presence of local_previous_game_id marks a fresh copy, even when its value is null.
    const json fresh = {{"id", "x"}, {"local_previous_game_id", nullptr}};
    EXPECT_EQ(savedGameLabel(&fresh), "Local game \u00B7  \u00B7 Fresh copy");
    // A title that is not a string and a time that cannot be read fall back to the default words
    // and an empty time, without an error.
    const json badTime = {{"title", 7}, {"start_time", "yesterday"}};
    EXPECT_EQ(savedGameLabel(&badTime), "Local game \u00B7 ");
    const json timed = {{"title", "Lions vs Bears"}, {"start_time", "2026-12-31T18:00:00Z"}};
    const std::string label = savedGameLabel(&timed);
    // The wording of the time is left open: the label must begin with the title and the dot, and
    // have something after them.
    EXPECT_EQ(label.rfind("Lions vs Bears \u00B7 ", 0), 0u) << label;
    EXPECT_GT(label.size(), std::string("Lions vs Bears \u00B7 ").size()) << label;
}

// A listing as a damaged or older store folder may give it.
class ListedScoringStore final : public LocalScoringStore {
  public:
    // Takes the summaries as they are, without checking ids or types, which lets a test list
    // entries that are malformed or repeated.
    explicit ListedScoringStore(std::vector<json> listed) : listed_(std::move(listed)) {}
    const std::filesystem::path& root() const override { return root_; }
    // Notes the id before answering, so reads also counts attempts that fail. With a document set,
    // the same text is returned for whichever game is asked; without one it throws.
    std::string read(const Uuid& gameID) override {
        reads.push_back(gameID.lowerText());
        if (document) return *document;
        throw QuelvoError("The local score was not saved.");
    }
    // The writing methods do nothing and return bare values, as these tests check listing, reading
    // and refusal.
    std::string create(const json&) override { return "{}"; }
    Executed execute(const json&, std::int64_t, const Uuid&) override { return {}; }
    std::string freshCopy(const Uuid&, std::int64_t) override { return "{}"; }
    std::vector<json> savedGames() override { return listed_; }
    void exportGame(const Uuid&, const std::filesystem::path&) override {}
    std::vector<std::string> reads;
    std::optional<std::string> document;

  private:
    // A placeholder that no method of this class opens or writes.
    std::filesystem::path root_ = "/nowhere";
    std::vector<json> listed_;
};

TEST_F(NewBroadcastFlowTest, SavedGameEntriesSkipIdlessSummariesAndLabelDuplicatesFromTheFirst) {
    // The id is listed twice. Both entries stay in the list, but each takes the label of the first
    // summary, so neither "Second" nor its "Fresh copy" mark shows. Summaries with no id or a
    // numeric one are left out.
    const std::string id = "2b3c4d5e-6f70-4182-9a3b-4c5d6e7f8091";
    auto store = std::make_shared<ListedScoringStore>(std::vector<json>{
        {{"id", id}, {"title", "First"}},
        {{"title", "No id"}},
        {{"id", 7}, {"title", "Number id"}},
        {{"id", "not-a-uuid"}, {"title", "Odd"}},
        {{"id", id}, {"title", "Second"}, {"local_previous_game_id", id}},
    });
    harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}});
    harness.localScoringStore = store;
    open();
    std::vector<std::string> shown;
    for (const auto& entry : flow->savedGameEntries())
        shown.push_back(entry.id + "=" + entry.label);
    EXPECT_EQ(shown, (std::vector<std::string>{id + "=First \u00B7 ", "not-a-uuid=Odd \u00B7 ",
                                               id + "=First \u00B7 "}));
    // Text that is not a UUID may be listed but cannot be opened: choosing it reads nothing and
    // raises no issue.
    flow->chooseSavedGame("not-a-uuid");
    EXPECT_TRUE(store->reads.empty());
    EXPECT_EQ(flow->issue(), std::nullopt);
    // A valid id reaches the store, and what the store throws becomes the flow's issue while the
    // route stays unchosen.
    flow->chooseSavedGame(id);
    EXPECT_EQ(store->reads, std::vector<std::string>{id});
    EXPECT_EQ(flow->issue(), "The local score was not saved.");
    EXPECT_EQ(flow->route(), std::nullopt);
}

TEST_F(NewBroadcastFlowTest, ASavedGameWithoutAnIntegerRevisionSelectsButDoesNotResume) {
    const std::string id = "2b3c4d5e-6f70-4182-9a3b-4c5d6e7f8091";
    auto store = std::make_shared<ListedScoringStore>(std::vector<json>{{{"id", id}}});
    // Has an opponent score but no team score and no status. The lines below show the gaps as 0
    // and "Scheduled", giving 0–3.
    json game = {{"id", id},
                 {"title", "Lions vs Bears"},
                 {"sport", "quidditch"},
                 {"team", {{"id", "11111111-2222-4333-8444-555555555555"}, {"name", "Lions"}}},
                 {"opponent", "Bears"},
                 {"opponent_score", 3}};
    harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}});
    harness.localScoringStore = store;
    // The null stands for a document without a revision, since the key is left out for it. The
    // others are a string and a fraction.
    for (const json& revision : {json(), json("4"), json(4.5)}) {
        SCOPED_TRACE(revision.dump());
        json document = {{"game", game}};
        if (!revision.is_null()) document["revision"] = revision;
        store->document = document.dump();
        // A new flow for each revision over the same model, so no choice is carried over from the
        // round before.
        open().chooseSavedGame(id);
        ASSERT_EQ(flow->page(), Page::saved) << flow->issue().value_or("");
        EXPECT_EQ(flow->title(), "Saved local game");
        // A sport the catalogue lacks still selects, as volleyball.
        EXPECT_EQ(flow->draft().sport, BroadcastSport::volleyball);
        EXPECT_EQ(flow->savedGameLines(),
                  (std::vector<std::string>{"Lions vs Bears", "Lions vs Bears \u00B7 0\u20133",
                                            "Scheduled \u00B7 Saved on this computer"}));
        ASSERT_EQ(flow->forwardTitle(), "Resume game");
        // The button is offered, but without a whole-number revision pressing it does nothing: no
        // session, no issue and no closing.
        flow->forward();
        EXPECT_FALSE(broadcast().adHocSession().get());
        EXPECT_EQ(flow->issue(), std::nullopt);
        EXPECT_EQ(dismissals, 0);
    }
}

TEST_F(NewBroadcastFlowTest, WithoutLocalScoringNoSavedGamesAreRead) {
    // The store does have a game to list, so the empty result comes from the scoring flag being
    // unset in the harness.
    auto store = std::make_shared<ListedScoringStore>(std::vector<json>{{{"id", "x"}}});
    harness.localScoringStore = store;
    open();
    EXPECT_TRUE(flow->savedGames().empty());
    EXPECT_FALSE(flow->rehearsalSwitchShown());
}

TEST_F(NewBroadcastFlowTest, TheCreateCardAndSampleNoteFollowTheRelayTest) {
    harness.relayTestMode = true;
    open();
    EXPECT_TRUE(flow->createCardShown());
    EXPECT_FALSE(flow->createCardEnabled());
    EXPECT_FALSE(flow->offlineSampleShown());
    // The card stays visible but disabled, and the flow refuses the route even when it is asked
    // directly.
    flow->choose(Route::create);
    EXPECT_EQ(flow->route(), std::nullopt);
}

TEST_F(NewBroadcastFlowTest, WithoutScopesTheOrganizationPageHasNoSetupView) {
    open().choose(Route::organization);
    EXPECT_EQ(flow->page(), Page::organization);
    EXPECT_TRUE(flow->organizationScopes().empty());
    EXPECT_TRUE(flow->scopesOfChosenKind().empty());
    // One route can be exchanged for another without going back to the choice first.
    flow->choose(Route::code);
    EXPECT_EQ(flow->page(), Page::gameCode);
}

}  // namespace
}  // namespace quelvo::model_test
