/*
 * Runs local scoring through the real model, with a store, file chooser, engine and URL opener
 * that record what reaches them. Most of the flow starts by loading an ad-hoc broadcast and naming
 * its game as the one scored here; saved documents are handed in after that, since they count only
 * for the game that is loaded. An accepted score goes to the content scoreboard and the engine,
 * and during a recording also to an export in the recording's folder. The test and the harness
 * share one store object, so a test seeds documents and reads back calls on the same instance. The
 * second fixture begins with a finished document on disk and reopens it through loading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "base/JsonError.hpp"
#include "base/QuelvoError.hpp"
#include "games/GameRows.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorNotices.hpp"
#include "peers/FailureText.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/LocalSavedGame.hpp"
#include "scoring/LocalScoringDestination.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo::model_test {
namespace {

using peers::failureOf;

using nlohmann::json;

// Lower case and with letters in it, so that its upper-case form is a different text for the same
// UUID. The store's documents are keyed by this lower-case text.
const char* localGame = "5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b";

// A store whose documents the test holds; an export writes the document to the file.
class HeldScoringStore final : public LocalScoringStore {
  public:
    explicit HeldScoringStore(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const override { return root_; }
    std::string read(const Uuid& gameID) override {
        // Noted before the lookup, so a read of an unknown game is still recorded although at()
        // then throws std::out_of_range. freshCopy and exportGame read through here too and add
        // their own entries.
        reads.push_back(gameID.lowerText());
        return documents.at(gameID.lowerText());
    }
    // Keeps the game with fresh scores, as the store's rules start one, in its own file.
    std::string create(const json& game) override {
        // Keeps the game as the model passed it, before status and scores are set below, so a test
        // can compare exactly what the model asked for.
        created.push_back(game);
        json stored = game;
        stored["status"] = "scheduled";
        stored["team_score"] = 0;
        stored["opponent_score"] = 0;
        const std::string id = game.at("id");
        // Revision starts at 0 and an existing document under the same identifier is replaced. The
        // file is named after the identifier, as ResumeLocalScoringTest::keep also names it.
        documents[id] = json{{"game", stored}, {"revision", 0}}.dump();
        AtomicFile::write(root_ / (id + ".json"), documents[id]);
        return documents[id];
    }
    Executed execute(const json&, std::int64_t, const Uuid&) override { return {}; }
    // A copy under a new identifier, remembered for the test to read.
    std::string freshCopy(const Uuid& gameID, std::int64_t expectedRevision) override {
        // The expected revision is noted, not checked against the document, so a test has to
        // compare it itself. Going through create resets the scores: a 12 to 9 game at revision 4
        // becomes 0 to 0 at revision 0 under freshID, while the original document stays as it was.
        freshCopies.emplace_back(gameID.lowerText(), expectedRevision);
        json game = json::parse(read(gameID)).at("game");
        game["id"] = freshID;
        return create(game);
    }
    std::vector<json> savedGames() override { return {}; }
    void exportGame(const Uuid& gameID, const std::filesystem::path& file) override {
        // The write comes first, so an export that throws leaves no entry in exports, and the list
        // holds just the files that were written.
        AtomicFile::write(file, read(gameID));
        exports.push_back(file);
    }

    std::map<std::string, std::string> documents;
    std::vector<std::filesystem::path> exports;
    std::vector<std::string> reads;
    std::vector<json> created;
    std::vector<std::pair<std::string, std::int64_t>> freshCopies;
    std::string freshID = "6f7a8b9c-0d1e-4f2a-9b3c-4d5e6f7a8b9c";

  private:
    std::filesystem::path root_;
};

// Starts from a full game row and replaces the identifier and scores, so that the result reads as
// a game and a test can spoil a single field of it.
json savedGame(int team, int opponent, const std::string& id = localGame) {
    json game = testing::liveGameRow();
    game["id"] = id;
    game["team_score"] = team;
    game["opponent_score"] = opponent;
    return game;
}

std::string payloadOf(const json& game) {
    // The revision is the same in all payloads made here. Two in a row are still both taken, so a
    // test may send a new score without raising it.
    return json{{"game", game}, {"revision", 4}}.dump();
}

// A document the scorekeeper saved, read as it reads one and handed to local scoring.
void accept(LocalScoring& scoring, const std::string& document) {
    // No value means the document held nothing to hand over. A game that cannot be read throws
    // JsonError out of read, before local scoring has seen anything.
    if (const std::optional<LocalSavedGame> saved = LocalSavedGame::read(document)) {
        scoring.acceptSavedGame(*saved);
    }
}

// Carries localGame as its identifier, so that the loaded broadcast and the saved games made by
// savedGame belong together.
AdHocBroadcast localBroadcast(const std::string& level, const std::string& sport) {
    AdHocBroadcast::Setup setup = scrimmage();
    setup.level = level;
    setup.sport = sport;
    setup.localOnly = true;
    setup.id = *Uuid::parse(localGame);
    return AdHocBroadcast(setup);
}

class LocalScoringTest : public ::testing::Test {
  protected:
    LocalScoringTest() {
        // The settings, the recording root and the store are all in place before a test first
        // calls model().
        harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true},
                                           {"QuelvoLiveGameHost", "live.zorvanta.invalid"}});
        harness.recordingRoot = folder.path();
        // Held in memory alone: unlike a game made by create, this one gets no file under the
        // store's root.
        store->documents[localGame] =
            R"({"game": {"id": ")" + std::string(localGame) + R"("}, "revision": 4})";
        harness.localScoringStore = store;
    }
    LocalScoring& scoring() { return harness.model().localScoring(); }
    const Scoreboard& board() { return harness.model().content().scoreboard().get(); }
    // A locally scored ad-hoc broadcast.
    void loadLocalGame(const AdHocBroadcast& broadcast = localBroadcast("Varsity", "Volleyball")) {
        harness.model().loading().createAdHoc(broadcast);
        // Comes after the broadcast is loaded. A broadcast passed in by a test should have
        // localGame as its identifier too, because that is the game named here.
        scoring().scoreLocally(*Uuid::parse(localGame));
    }
    // The folder is put in the status as given and is not created, so a test can report a
    // recording whose folder does not exist.
    EngineStatus recordingInto(const std::filesystem::path& folder) {
        EngineStatus status = harness.healthyStatus();
        status.recording = true;
        status.recordingDirectory = folder;
        return status;
    }

    peers::TemporaryFolder folder;
    // Needs folder to be declared above it, as members are initialised in order of declaration.
    // create_directory returns true when it has made the directory, which is the usual case in a
    // new temporary folder; otherwise the root is the temporary folder itself.
    std::shared_ptr<HeldScoringStore> store = std::make_shared<HeldScoringStore>(
        std::filesystem::create_directory(folder.path() / "Local Scoring")
            ? folder.path() / "Local Scoring"
            : folder.path());
    // Declared last and so destroyed first, while the store and the folder it was given still
    // exist.
    ModelHarness harness;
};

TEST_F(LocalScoringTest, ASavedScoreBecomesTheBoardWithTheBroadcastsLabel) {
    struct Case {
        const char* level;
        const char* sport;
        const char* label;
    };
    // Level and sport are joined by a middle dot; an empty level drops the dot as well, giving
    // "Basketball" and not a label that begins with a separator.
    for (const Case& c : {Case{"Varsity", "Basketball", "Varsity \u00b7 Basketball"},
                          Case{"", "Basketball", "Basketball"}}) {
        SCOPED_TRACE(c.label);
        ModelHarness h;
        h.localScoringStore = store;
        QuelvoModel& model = h.model();
        model.loading().createAdHoc(localBroadcast(c.level, c.sport));
        model.localScoring().scoreLocally(*Uuid::parse(localGame));
        accept(model.localScoring(), payloadOf(savedGame(12, 9)));
        const Scoreboard& shown = model.content().scoreboard().get();
        // Built from the same row and label by the production function, so the test checks that
        // the broadcast's label gets into the detail without fixing the wording of the rest.
        const Scoreboard expected =
            scoreboardOf(testing::decodeRow<LiveGame>(savedGame(12, 9)), c.label, true, false);
        EXPECT_EQ(shown.homeScore, 12);
        EXPECT_EQ(shown.awayScore, 9);
        EXPECT_EQ(shown.detail, expected.detail);
        EXPECT_EQ(model.scores().scoreStatus().get(),
                  "Local scoring \u00b7 saved on this computer");
        // The content scoreboard and the engine are separate receivers; this one shows that the
        // score is also sent on for output.
        EXPECT_EQ(h.engine->lastBoard->homeScore, 12);
    }
}

TEST_F(LocalScoringTest, PayloadsOfAnotherGameOrWithoutOneAreIgnoredSilently) {
    loadLocalGame();
    // The score that has to survive. The ignored payloads that carry scores carry 7 to 7, so one
    // that slipped through would turn the 3 into a 7.
    accept(scoring(), payloadOf(savedGame(3, 1)));
    // The same UUID in other letters. It is ignored too, so a saved game has to give its
    // identifier in lower case to be matched.
    std::string upper = localGame;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    json noID = savedGame(7, 7);
    noID.erase("id");
    const std::vector<std::pair<const char*, std::string>> ignored{
        {"the upper-case id", payloadOf(savedGame(7, 7, upper))},
        {"another game", payloadOf(savedGame(7, 7, gameID))},
        {"no id", payloadOf(noID)},
        {"a game that is no object", json{{"game", "5e6f7a8b"}}.dump()},
        {"no game", json{{"revision", 5}}.dump()},
        {"a list", json::array({savedGame(7, 7)}).dump()},
    };
    for (const auto& [name, payload] : ignored) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(accept(scoring(), payload));
        EXPECT_EQ(board().homeScore, 3);
    }
    // With no broadcast loaded even the right game is ignored. Forgetting the broadcast does not
    // touch the board either, which is why it still shows 3.
    harness.model().broadcast().forgetLoadedBroadcast();
    accept(scoring(), payloadOf(savedGame(7, 7)));
    EXPECT_EQ(board().homeScore, 3);
}

TEST_F(LocalScoringTest, AGameThatDoesNotReadAsAGameThrowsAndLeavesTheBoard) {
    loadLocalGame();
    accept(scoring(), payloadOf(savedGame(3, 1)));
    json textScore = savedGame(0, 0);
    // A number written as text is not converted: "3" is refused, although it would equal the score
    // already shown.
    textScore["team_score"] = "3";
    EXPECT_THROW(accept(scoring(), payloadOf(textScore)), JsonError);
    EXPECT_THROW(accept(scoring(), R"({"game": {"id": "x", "id": "y"}})"), JsonError);
    EXPECT_EQ(board().homeScore, 3);

    // What the page saved that does not read as a game is the operator's notice.
    const auto unread = Outcome<LocalSavedGame>::of(
        [&] { return LocalSavedGame::read(payloadOf(textScore)).value(); });
    ASSERT_FALSE(unread.ok());
    scoring().takeSavedGame(unread);
    EXPECT_EQ(board().homeScore, 3);
    // unread.value() throws the stored error again, so the notice is compared with the very text
    // of that failure.
    EXPECT_EQ(harness.model().notices().of(NoticeSource::localScoring),
              failureOf<JsonError>([&] { unread.value(); }));
}

TEST_F(LocalScoringTest, TheMirrorIsWrittenOnlyWhileRecordingAndOnceWhenARecordingStarts) {
    loadLocalGame();
    accept(scoring(), payloadOf(savedGame(1, 0)));
    // A score accepted while nothing is being recorded writes no export.
    EXPECT_TRUE(store->exports.empty());

    const std::filesystem::path session = folder.path() / "Quelvo-2026-03-14T18-00-00Z";
    std::filesystem::create_directory(session);
    harness.report(recordingInto(session));
    // The second report repeats the first. The export belongs to the start of the recording and
    // not to each status, so the list below still has one entry.
    harness.report(recordingInto(session));
    EXPECT_EQ(store->exports, std::vector<std::filesystem::path>{session / "local-scoring.json"});
    EXPECT_EQ(AtomicFile::read(session / "local-scoring.json"), store->documents[localGame]);

    // Now that a recording runs, an accepted score exports again, taking the count from 1 to 2.
    // The store copies its own document and not this payload, so the count shows the new export,
    // not the file's contents.
    accept(scoring(), payloadOf(savedGame(2, 0)));
    EXPECT_EQ(store->exports.size(), 2u);
}

TEST_F(LocalScoringTest, AMirrorThatCannotBeWrittenSaysSoAndKeepsTheScore) {
    loadLocalGame();
    // The folder is never created, so the export made when the recording starts fails. The failure
    // becomes a notice and does not escape from the status report.
    harness.report(recordingInto(folder.path() / "missing"));
    ASSERT_TRUE(harness.model().notices().of(NoticeSource::localScoring).has_value());
    EXPECT_TRUE(harness.model()
                    .notices()
                    .of(NoticeSource::localScoring)
                    .value()
                    .starts_with("Scores are saved on this computer, but the recording's scoring "
                                 "export could not be "
                                 "updated: "));
    // The recording is still running and its folder still missing, so this score meets the same
    // failing export; the board has to change to 4 regardless.
    accept(scoring(), payloadOf(savedGame(4, 2)));
    EXPECT_EQ(board().homeScore, 4);
}

TEST_F(LocalScoringTest, TheExportProposesTheGamesNameAndWritesTheChosenFile) {
    scoring().exportLocalScoring();
    EXPECT_TRUE(harness.chooser->requests.empty());  // no local game

    loadLocalGame();
    scoring().exportLocalScoring();
    ASSERT_EQ(harness.chooser->requests.size(), 1u);
    EXPECT_TRUE(harness.chooser->requests[0].save);
    EXPECT_EQ(harness.chooser->requests[0].proposedName, std::string(localGame) + "-scoring.json");
    // The chooser keeps one callback for each request, in the order asked, so choices[0] answers
    // the first export. No path stands for a cancelled dialog and must write nothing.
    harness.chooser->choices[0](std::nullopt);
    EXPECT_TRUE(store->exports.empty());

    scoring().exportLocalScoring();
    harness.chooser->choices[1](folder.path() / "game.json");
    EXPECT_EQ(AtomicFile::read(folder.path() / "game.json"), store->documents[localGame]);

    scoring().exportLocalScoring();
    // The parent folder does not exist, so the write fails after the dialog has been answered. The
    // error ends as a notice and is not thrown through the chooser's callback.
    harness.chooser->choices[2](folder.path() / "missing" / "game.json");
    EXPECT_TRUE(harness.model().notices().of(NoticeSource::localScoring).has_value());
}

TEST_F(LocalScoringTest, AnAdHocGameOfASupportedSportIsScoredLocallyFromItsNewGame) {
    AdHocBroadcast::Setup setup = scrimmage();
    setup.localOnly = true;
    setup.sport = "Basketball";
    setup.level = "JV";
    setup.venue = "Main Gym";
    setup.scheduled = SystemTime(std::chrono::seconds(1773511200));  // 2026-03-14T18:00:00Z
    const AdHocBroadcast broadcast(setup);
    // scoreLocally is not called here: loading a local-only broadcast of a supported sport creates
    // the game and begins scoring it.
    harness.model().loading().createAdHoc(broadcast);

    EXPECT_EQ(scoring().localScoringGameID().get(), broadcast.id());
    ASSERT_EQ(store->created.size(), 1u);
    json game = store->created[0];
    // The team's identifier is not known beforehand, so it is checked for form and for agreement
    // between its two places. It is then removed with created_at, which leaves fields that can be
    // compared exactly; a field added to the new game would fail that comparison.
    EXPECT_EQ(game.at("team").at("id"), game.at("team_id"));
    EXPECT_TRUE(Uuid::parse(game.at("team_id").get<std::string>()));
    game.erase("team");
    game.erase("team_id");
    game.erase("created_at");
    EXPECT_EQ(game, (json{{"id", broadcast.id().lowerText()},
                          {"title", "Scrimmage"},
                          {"sport", "basketball"},
                          {"opponent", "South"},
                          {"level", "JV"},
                          {"location", "Main Gym"},
                          {"start_time", "2026-03-14T18:00:00Z"},
                          {"is_home_game", true},
                          {"season", "local"},
                          {"share_url", ""}}));
    EXPECT_EQ(harness.model().scores().scoreStatus().get(),
              "Local scoring · saved on this computer");
    EXPECT_EQ(board().homeScore, 0);
    EXPECT_EQ(board().home, "North");

    // Loaded again, the game the store keeps is reopened, not made anew.
    harness.model().reset().clear();
    harness.model().loading().createAdHoc(broadcast);
    EXPECT_EQ(store->created.size(), 1u);
    // One read in total: creating the game needed none, and reopening it needed one.
    EXPECT_EQ(store->reads, std::vector<std::string>{broadcast.id().lowerText()});
}

TEST_F(LocalScoringTest, OtherBroadcastsGetNoLocalGame) {
    struct Case {
        const char* name;
        const char* sport;
        bool sportsEvent;
    };
    for (const Case& c : {Case{"a sport without local scoring", "Tennis", true},
                          Case{"a sport the catalogue does not know", "Quidditch", true},
                          Case{"no sports event", "Graduation", false}}) {
        SCOPED_TRACE(c.name);
        AdHocBroadcast::Setup setup = scrimmage();
        setup.localOnly = true;
        setup.sport = c.sport;
        setup.isSportsEvent = c.sportsEvent;
        // Ends the previous case's broadcast, so that each case starts with nothing loaded.
        harness.model().reset().clear();
        harness.model().loading().createAdHoc(AdHocBroadcast(setup));
        EXPECT_EQ(scoring().localScoringGameID().get(), std::nullopt);
        EXPECT_EQ(harness.model().scores().scoreStatus().get(),
                  "Manual scoreboard — update scores in Quelvo");
    }
    // Checked once after the loop, so it covers all three cases: none of them reached the store's
    // create.
    EXPECT_TRUE(store->created.empty());
}

TEST_F(LocalScoringTest, ClearingTheBroadcastEndsLocalScoring) {
    loadLocalGame();
    EXPECT_TRUE(harness.model().localScoring().canShowScorekeeper());
    // Opened by hand first, so that finding it closed afterwards shows the reset did it.
    harness.window.showScorekeeper.assign(true);
    harness.model().reset().clear();
    EXPECT_FALSE(harness.window.showScorekeeper.get());
    EXPECT_EQ(scoring().localScoringGameID().get(), std::nullopt);
    EXPECT_FALSE(harness.model().localScoring().canShowScorekeeper());
}

TEST_F(LocalScoringTest, TheStoreOpensOnFirstUseFromTheScorekeepersRules) {
    struct Case {
        const char* name;
        json info;
        bool resources;
        bool available;
    };
    // Three things are needed together: embedded scoring switched on, ad-hoc broadcasts not
    // switched off, and the resources present. A missing ad-hoc setting counts as on, as the first
    // case shows, while a missing embedded setting counts as off, as the third shows.
    const std::vector<Case> cases{
        {"both switches and the resources", {{"QuelvoEmbeddedScoringEnabled", true}}, true, true},
        {"no resources", {{"QuelvoEmbeddedScoringEnabled", true}}, false, false},
        {"no embedded scoring", json::object(), true, false},
        {"ad-hoc off",
         {{"QuelvoEmbeddedScoringEnabled", true}, {"QuelvoAdHocEnabled", false}},
         true,
         false},
    };
    peers::TemporaryFolder resources;
    resources.write("rules.js", "export function reduce(state) { return state; }");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness h;
        h.info = InfoDictionary(c.info);
        if (c.resources) h.scorekeeperResources = resources.path();
        std::vector<std::pair<std::filesystem::path, std::string>> opened;
        // Receives the root and the text of rules.js, not its path, and notes both so the number
        // of openings can be checked. It is set before model() is called.
        h.openScoringStore = [&](const std::filesystem::path& root, std::string rules) {
            opened.emplace_back(root, rules);
            return std::make_shared<HeldScoringStore>(root);
        };
        LocalScoring& local = h.model().localScoring();
        EXPECT_EQ(local.localScoringAvailable(), c.available);
        if (!c.available) {
            try {
                // Asking for the store when scoring is unavailable throws instead of returning
                // something unusable, so callers check localScoringAvailable first or handle
                // QuelvoError.
                local.scoringStore();
                ADD_FAILURE() << "opened";
            } catch (const QuelvoError& error) {
                EXPECT_EQ(error.message(), "Local scoring is not installed in this build.");
            }
            continue;
        }
        LocalScoringStore& first = local.scoringStore();
        // The store is opened once and kept: the second call gives the same object, and opened
        // still has a single entry.
        EXPECT_EQ(&local.scoringStore(), &first);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].first.string().ends_with("/Zorvanta Quelvo/Local Scoring/"));
        EXPECT_EQ(opened[0].second, "export function reduce(state) { return state; }");
    }
}

TEST_F(LocalScoringTest, TheLiveGamePageTakesItsHostFromTheSettingsAndNothingElse) {
    EXPECT_EQ(scoring().zorvantaURL(), std::nullopt);  // no game loaded
    harness.model().broadcast().loadGame(sessionOf());
    ASSERT_TRUE(scoring().zorvantaURL());
    // The address is made of https, the configured host and the loaded game's identifier. The
    // scorekeeper page opened below adds one more path segment to it.
    EXPECT_EQ(scoring().zorvantaURL()->text(),
              std::string("https://live.zorvanta.invalid/game/") + gameID);
    scoring().openZorvantaBrowser();
    EXPECT_EQ(harness.urls->opened,
              std::vector<std::string>{std::string("https://live.zorvanta.invalid/game/") + gameID +
                                       "/scorekeeper"});

    // A path, a user name, a port, an empty text and a space: none is a plain host name. Such a
    // setting gives no address at all rather than a repaired one, and opening the browser then
    // does nothing.
    for (const char* host : {"evil.test/x", "user@live.test", "live.test:8443", "", "a b"}) {
        SCOPED_TRACE(host);
        ModelHarness h;
        h.info = InfoDictionary(json{{"QuelvoLiveGameHost", host}});
        h.model().broadcast().loadGame(sessionOf());
        EXPECT_EQ(h.model().localScoring().zorvantaURL(), std::nullopt);
        h.model().localScoring().openZorvantaBrowser();
        EXPECT_TRUE(h.urls->opened.empty());
    }
}

class ResumeLocalScoringTest : public LocalScoringTest {
  protected:
    // The base constructor has already seeded a bare document for localGame; keep replaces it with
    // a full game at 12 to 9, revision 4.
    ResumeLocalScoringTest() {
        json game = savedGame(12, 9);
        game["title"] = "Lions vs Bears";
        saved = json{{"game", game}, {"revision", 4}};
        keep(saved);
    }
    // The store's document of the saved game, on disk as the store keeps it.
    void keep(const json& document) {
        store->documents[localGame] = document.dump();
        AtomicFile::write(store->root() / (std::string(localGame) + ".json"), document.dump());
    }
    // A missing revision means that the caller expects none in particular; a given one has to
    // equal the document's, or reopening is refused.
    void resume(bool startFresh, std::optional<std::int64_t> revision,
                const LocalScoringDestination& destination = {}) {
        harness.model().loading().resumeLocalScoring(*Uuid::parse(localGame), destination,
                                                     startFresh, revision);
    }

    json saved;
};

TEST_F(ResumeLocalScoringTest, ASavedGameIsReopenedWithItsScores) {
    resume(false, 4);
    EXPECT_EQ(scoring().localScoringGameID().get(), Uuid::parse(localGame));
    const std::optional<AdHocBroadcast>& loaded = harness.model().broadcast().adHocSession().get();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title(), "Lions vs Bears");
    EXPECT_FALSE(loaded->destination());
    EXPECT_EQ(board().homeScore, 12);
    EXPECT_EQ(board().awayScore, 9);
    EXPECT_TRUE(store->freshCopies.empty());
    EXPECT_EQ(harness.model().notices().of(NoticeSource::localScoring).value_or(""),
              "Saved scores restored. Run checks before sending a new broadcast.");
}

TEST_F(ResumeLocalScoringTest, AFreshStartReopensACopyOfTheRevisionThatWasRead) {
    resume(true, std::nullopt);
    ASSERT_EQ(store->freshCopies.size(), 1u);
    // resume named no revision, so the 4 comes from the document that was read. Passing it on lets
    // a store notice a change between the read and the copy.
    EXPECT_EQ(store->freshCopies[0], std::make_pair(std::string(localGame), std::int64_t{4}));
    EXPECT_EQ(scoring().localScoringGameID().get(), Uuid::parse(store->freshID));
    EXPECT_EQ(harness.model().broadcast().adHocSession().get()->id().lowerText(), store->freshID);
    EXPECT_EQ(board().homeScore, 0);
    EXPECT_EQ(harness.model().notices().of(NoticeSource::localScoring).value_or(""),
              "Fresh scoring is ready. The original game history and recordings were kept.");
}

TEST_F(ResumeLocalScoringTest, ARefusedReopeningLoadsNothingAndCopiesNothing) {
    LocalScoringDestination badLink;
    badLink.localOnly = false;
    badLink.watchLink = "http://www.youtube.com/watch?v=abcdefghijk";
    json noRevision = saved;
    noRevision.erase("revision");
    json noGame = saved;
    noGame["game"] = "Lions";
    // Each case asks for a fresh start, so a check that came too late would show up as an entry in
    // freshCopies.
    struct Case {
        json document;
        std::optional<std::int64_t> revision;
        LocalScoringDestination destination;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {saved,
         3,
         {},
         "The saved score changed. Reopen the saved-game selection to see its latest state."},
        {noRevision, std::nullopt, {}, "Saved game details are missing."},
        {noGame, std::nullopt, {}, "Saved game details are missing."},
        {saved, 4, badLink, "Use a valid HTTPS YouTube watch link, or leave it blank."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        keep(c.document);
        // All the checks, the watch link's included, come before anything is copied or loaded; the
        // two expectations below rely on that order.
        EXPECT_EQ(failureOf([&] { resume(true, c.revision, c.destination); }), c.failure);
        EXPECT_FALSE(harness.model().broadcast().adHocSession().get());
        EXPECT_TRUE(store->freshCopies.empty());
    }
    keep(saved);
    resume(false, 4);
    // The same request has just succeeded, so the loaded broadcast is the one thing that can
    // refuse it now.
    EXPECT_EQ(failureOf([&] { resume(false, 4); }),
              "Finish the current broadcast before opening a saved local game.");
}

}  // namespace
}  // namespace quelvo::model_test
