/*
 * Exercises the local scoring store from command to file: a command goes to rules running in a
 * separate process, the reply is checked, and the resulting document replaces the game's file. The
 * tests use either the shipped rules, for real scoring, or scripted ones that misbehave as the
 * command asks. Comparing the file's bytes before and after a call proves that a refusal changed
 * nothing. Each execute names the revision it builds on, so calls on one game have to follow on
 * from each other. Some tests add other processes, to check the lock and a writer killed at work.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/JsonError.hpp"
#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "games/LiveGame.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/FailureText.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "scoring/LocalScoringDocument.hpp"
#include "scoring/LocalScoringLock.hpp"
#include "scoring/ScoringFixtures.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"

namespace quelvo {
namespace {

using peers::failureOf;

using nlohmann::json;
using Store = ScriptedLocalScoringStore;

// Lower case matters: the game's file is named after this text, and a record whose id is in upper
// case is refused.
const char* gameText = "0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f";
const Uuid game = *Uuid::parse(gameText);
// Serves as the deadline for rules calls and as the limit when waiting for other processes; long,
// so that a slow machine does not fail a test.
constexpr auto generous = std::chrono::seconds(60);

std::string shippedRules() {
    // The path is joined to the macro as adjacent literals, so QUELVO_SOURCE_DIR has to be defined
    // as a quoted string.
    return *AtomicFile::read(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper/rules.js");
}

// Rules that do what the command's payload asks, so that each way a reply can go wrong is
// one command away.
const char* echoRules = R"JS(
var QuelvoLocalRules = { invoke: function (text) {
  var r = JSON.parse(text);
  if (r.operation === "create") {
    return JSON.stringify({schema: 1, rules: "live-local-v1", revision: 0, deviceId: r.deviceId,
                           game: r.game, plays: [], history: []});
  }
  var p = r.command.payload, d = structuredClone(r.document);
  if (p.throwError) throw new TypeError(p.throwError);
  if (p.loop) for (;;) {}
  if (p.reply !== undefined) return p.reply;
  if (p.nothing) return undefined;
  if (p.pad !== undefined) d.pad = "x".repeat(p.pad);
  for (var k in (p.set || {})) d[k] = p.set[k];
  for (var g in (p.setGame || {})) d.game[g] = p.setGame[g];
  d.revision += 1;
  return JSON.stringify({document: d, receipt: {duplicate: !!p.duplicate, revision: d.revision}});
}};
)JS";

Store::Options options(std::chrono::milliseconds deadline = generous) {
    Store::Options chosen;
    chosen.rulesProgram = QUELVO_RULES_PROGRAM;
    chosen.deadline = deadline;
    return chosen;
}

json gameRecord(const std::string& sport, const std::string& id = gameText) {
    return testing::localGameRecord(sport, id);
}

// Draws a new request id on each call, so two commands with the same content are still different
// commands. A test that wants a duplicate has to send the same object twice.
json command(const std::string& action, json payload, const std::string& id = gameText) {
    return {{"gameId", id},
            {"requestId", Uuid::random().lowerText()},
            {"action", action},
            {"payload", std::move(payload)}};
}

class LocalScoringStoreTest : public ::testing::Test {
  protected:
    // A folder below the temporary one, so that a test can put an export beside the store's files
    // and not among them.
    std::filesystem::path root() const { return folder.path() / "Local Scoring"; }
    // Reads the bytes from disk without going through the store, so a comparison sees the
    // slightest rewrite and works on a damaged file too. The file has to exist, as the result is
    // dereferenced unchecked.
    std::string file() const { return *AtomicFile::read(documentPath()); }
    std::filesystem::path documentPath() const {
        return root() / (std::string(gameText) + ".json");
    }
    // Goes through the store and its checks, unlike file(), so a damaged document throws here.
    json stored(Store& store) const { return store.document(game); }
    std::int64_t revision(Store& store) const { return stored(store).at("revision"); }

    peers::TemporaryFolder folder;
};

// Each locally scorable sport, played from the first play to the final whistle through the
// shipped rules, and read back as the live game the scoreboard shows.
TEST_F(LocalScoringStoreTest, AWholeGameOfEachSportIsScoredAndReadsBackAsALiveGame) {
    struct Play {
        const char* team;
        int points;
        int period;
    };
    struct Case {
        const char* sport;
        std::vector<Play> plays;
        // The final score as the scoreboard shows it, which for volleyball is sets won and not
        // points.
        std::int64_t home;
        std::int64_t away;
    };
    // The sets end 25-20, 0-25, 26-24 and 25-0, so home wins by 3 to 1. Within a set the points of
    // one side arrive in a run and do not alternate, so the winner has to come from the set's
    // totals.
    std::vector<Play> sets;
    for (int point = 0; point < 25; ++point) sets.push_back({"home", 1, 1});
    for (int point = 0; point < 20; ++point) sets.push_back({"away", 1, 1});
    for (int point = 0; point < 25; ++point) sets.push_back({"away", 1, 2});
    for (int point = 0; point < 25; ++point) sets.push_back({"home", 1, 3});
    for (int point = 0; point < 24; ++point) sets.push_back({"away", 1, 3});
    sets.push_back({"home", 1, 3});  // 25-24 is no set yet; 26-24 is
    for (int point = 0; point < 25; ++point) sets.push_back({"home", 1, 4});
    const std::vector<Case> cases = {
        {"volleyball", sets, 3, 1},
        {"water_polo", {{"home", 1, 1}, {"away", 1, 2}, {"home", 1, 4}}, 2, 1},
        {"basketball", {{"home", 3, 1}, {"home", 2, 2}, {"away", 1, 3}, {"away", 3, 4}}, 5, 4},
        {"soccer", {{"away", 1, 1}, {"home", 1, 2}, {"home", 1, 2}}, 2, 1},
        {"field_hockey", {{"home", 1, 3}}, 1, 0},
        {"football", {{"home", 6, 1}, {"home", 1, 1}, {"away", 3, 2}, {"away", 2, 4}}, 7, 5},
        {"flag_football", {{"away", 6, 1}, {"home", 6, 3}, {"home", 2, 3}}, 8, 6},
        {"baseball", {{"home", 4, 1}, {"away", 1, 5}, {"away", 2, 9}}, 4, 3},
        {"softball", {{"away", 1, 1}, {"home", 3, 7}}, 3, 1},
        {"lacrosse", {{"home", 1, 1}, {"away", 1, 1}, {"away", 1, 4}}, 1, 2},
    };
    for (const Case& sport : cases) {
        SCOPED_TRACE(sport.sport);
        // Each sport gets its own folder because the records share one game id, and a second
        // create in the same folder would be refused.
        peers::TemporaryFolder own;
        Store store(own.path(), shippedRules(), options());
        store.create(gameRecord(sport.sport));
        std::int64_t seen = 0;
        // Feeds the revision from each receipt into the next call, starting from 0, the revision
        // of a new document.
        const auto run = [&](const json& order) {
            seen = store.execute(order, seen, game).receipt.at("revision");
        };
        run(command("stage-change", {{"status", "live"}, {"period", 1}}));
        for (const Play& play : sport.plays) {
            run(command("add-play",
                        {{"team", play.team}, {"points", play.points}, {"period", play.period}}));
        }
        run(command("stage-change", {{"status", "completed"}}));

        const json document = json::parse(store.read(game));
        // The typed reader takes JSON text, so the game is written out and parsed again, with
        // snake_case keys such as team_score mapped to fields such as teamScore.
        const LiveGame live =
            parseJson(writeJson(document.at("game")), 1 << 20, JsonKeys::snakeCase).as<LiveGame>();
        EXPECT_EQ(live.teamScore, sport.home);
        EXPECT_EQ(live.opponentScore, sport.away);
        EXPECT_EQ(live.status, "completed");
        EXPECT_EQ(live.currentPeriod, 99);
        EXPECT_EQ(live.team.name, "Lions");
        EXPECT_EQ(document.at("revision"), seen);
        // Stage changes count as commands too: football's four plays and two stage changes give
        // revision 6 and six history entries.
        EXPECT_EQ(document.at("history").size(), static_cast<std::size_t>(seen));
    }
}

TEST_F(LocalScoringStoreTest, EditedAndDeletedPlaysChangeTheScoreAndAStaleRevisionIsRefused) {
    Store store(root(), shippedRules(), options());
    store.create(gameRecord("basketball"));
    // The receipt is kept for its playId, which the edit and the deletion below need to name this
    // play.
    const json first =
        store.execute(command("add-play", {{"team", "home"}, {"points", 3}}), 0, game).receipt;
    store.execute(command("add-play", {{"team", "away"}, {"points", 2}}), 1, game);
    // The third command, so it builds on revision 2. It turns the 3 points into 2, and the
    // deletion after it takes home to 0 while away keeps its 2.
    store.execute(command("update-play", {{"playId", first.at("playId")}, {"points", 2}}), 2, game);
    EXPECT_EQ(stored(store).at("game").at("team_score"), 2);
    store.execute(command("delete-play", {{"playId", first.at("playId")}}), 3, game);
    EXPECT_EQ(stored(store).at("game").at("team_score"), 0);
    EXPECT_EQ(stored(store).at("game").at("opponent_score"), 2);

    const std::string before = file();
    // Four commands have brought the game to revision 4, so building on 1 is stale. The text has
    // the form of an error thrown in the rules, name first and message after it, as with
    // "TypeError: boom" below.
    EXPECT_EQ(failureOf<QuelvoError>([&] {
                  store.execute(command("add-play", {{"team", "home"}, {"points", 2}}), 1, game);
              }),
              "Error: The score changed in another window. Reload the scorekeeper to continue.");
    EXPECT_EQ(file(), before);
}

TEST_F(LocalScoringStoreTest, ACommandAppliedTwiceIsAnsweredAsADuplicateWithoutAWrite) {
    int writes = 0;
    Store::Options counted = options();
    // Counts and then hands over to the real writer, so the files are still written and the count
    // covers each write the store makes.
    counted.write = [&](std::string_view bytes, const std::filesystem::path& to,
                        Store::WriteMode mode) {
        ++writes;
        Store::writeAtomically(bytes, to, mode);
    };
    Store store(root(), shippedRules(), counted);
    store.create(gameRecord("soccer"));
    // Kept in a variable because a repeat is recognised only with the same request id, which
    // another call of command() would replace.
    const json goal = command("add-play", {{"team", "home"}});
    const Store::Executed first = store.execute(goal, 0, game);
    EXPECT_EQ(first.receipt.at("duplicate"), false);
    const std::string before = file();
    EXPECT_EQ(first.document, before) << "a saved command answers the document it wrote";
    // One write for creating the game and one for the goal.
    ASSERT_EQ(writes, 2);
    // Sent with the current revision, 1, and answered with that same revision: the repeat adds
    // nothing to the game.
    const Store::Executed again = store.execute(goal, 1, game);
    EXPECT_EQ(again.receipt.at("duplicate"), true);
    EXPECT_EQ(again.receipt.at("revision"), 1);
    EXPECT_EQ(again.document, before) << "a duplicate answers the document as it stands";
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(file(), before);
}

TEST_F(LocalScoringStoreTest, ACommandForAnotherGameOrLongerThanTheLimitIsRefused) {
    Store store(root(), echoRules, options());
    store.create(gameRecord("soccer"));
    const std::string upper = game.upperText();
    // The ids are compared as text, so the same id in upper case is refused like a foreign one. A
    // command without a game id and one that is no object get the same answer.
    for (const json& order :
         {command("add-play", json::object(), upper),
          command("add-play", json::object(), "11111111-2222-4333-8444-555555555555"),
          json{{"action", "add-play"}, {"payload", json::object()}}, json::array()}) {
        SCOPED_TRACE(order.dump());
        EXPECT_EQ(failureOf<QuelvoError>([&] { store.execute(order, 0, game); }),
                  Store::invalidRequest);
    }
    // Padded to exactly the limit, then one byte over it.
    json order = command("update-game", {{"note", ""}});
    // Measured with an empty note. Each 'n' then adds exactly one byte, since it needs no
    // escaping, so a note of maxCommandBytes - base characters lands on the limit.
    const std::size_t base = writeJson(order).size();
    order["payload"]["note"] = std::string(Store::maxCommandBytes - base, 'n');
    ASSERT_EQ(writeJson(order).size(), Store::maxCommandBytes);
    // The limit itself is still allowed; one byte more is refused below.
    EXPECT_EQ(store.execute(order, 0, game).receipt.at("revision"), 1);
    order["payload"]["note"] = std::string(Store::maxCommandBytes - base + 1, 'n');
    const std::string before = file();
    EXPECT_EQ(failureOf<QuelvoError>([&] { store.execute(order, 1, game); }),
              Store::invalidRequest);
    EXPECT_EQ(file(), before);
}

TEST_F(LocalScoringStoreTest, EveryBadReplyLeavesTheSavedDocumentAsItWas) {
    Store store(root(), echoRules, options());
    store.create(gameRecord("water_polo"));
    struct Case {
        json payload;
        std::string failure;
    };
    // The failures fall into three kinds. An error thrown in the rules keeps its own text; a reply
    // that is no JSON object, such as an array or nothing, is an invalid result; an object whose
    // document or receipt does not hold up is not saved. The set and setGame entries overwrite
    // fields of an otherwise good document, so each tests one field.
    const std::vector<Case> cases = {
        {{{"throwError", "boom"}}, "TypeError: boom"},
        {{{"reply", "[1, 2]"}}, Store::invalidResult},
        {{{"nothing", true}}, Store::invalidResult},
        {{{"reply", R"({"document": 1, "receipt": {}})"}}, Store::notSaved},
        {{{"reply", R"({"document": {}})"}}, Store::notSaved},
        // Replies that would leave a game nobody can open again.
        {{{"set", {{"schema", 2}}}}, Store::notSaved},
        {{{"set", {{"rules", "live-local-v2"}}}}, Store::notSaved},
        {{{"set", {{"plays", json::object()}}}}, Store::notSaved},
        {{{"setGame", {{"id", game.upperText()}}}}, Store::notSaved},
        {{{"setGame", {{"sport", "tennis"}}}}, Store::notSaved},
    };
    const std::string before = file();
    // Revision 0 stays right for the whole loop because none of these commands is ever saved.
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.payload.dump());
        EXPECT_EQ(failureOf<QuelvoError>(
                      [&] { store.execute(command("update-game", bad.payload), 0, game); }),
                  bad.failure);
        EXPECT_EQ(file(), before);
    }
    // A reply that cannot be parsed surfaces as the reader's JsonError and not as one of the texts
    // above, so it is checked apart from the table.
    EXPECT_THROW(store.execute(command("update-game", {{"reply", "not json"}}), 0, game),
                 JsonError);
    EXPECT_EQ(file(), before);
}

TEST_F(LocalScoringStoreTest, ADocumentBelowTheSizeLimitIsWrittenAndOneAtItIsRefused) {
    Store store(root(), echoRules, options());
    store.create(gameRecord("lacrosse"));
    // Builds the document the rules will return, with revision 1 and an empty pad, to learn its
    // length. Each character of padding then adds one byte, so a pad of maxBytes - base gives
    // exactly maxBytes, which is refused, and one character less gives the largest document that
    // is written.
    json grown = stored(store);
    grown["revision"] = 1;
    grown["pad"] = "";
    const std::size_t base = writeJson(grown).size();
    const std::string before = file();
    EXPECT_EQ(failureOf<QuelvoError>([&] {
                  // The payload carries the pad's length as a number and the rules do the filling,
                  // so the command itself stays small and cannot run into its own limit first.
                  store.execute(
                      command("update-game", {{"pad", LocalScoringDocument::maxBytes - base}}), 0,
                      game);
              }),
              Store::full);
    EXPECT_EQ(file(), before);
    store.execute(command("update-game", {{"pad", LocalScoringDocument::maxBytes - 1 - base}}), 0,
                  game);
    EXPECT_EQ(std::filesystem::file_size(documentPath()), LocalScoringDocument::maxBytes - 1);
    EXPECT_EQ(revision(store), 1);
}

TEST_F(LocalScoringStoreTest, ADamagedFileFailsEveryReadAndIsNeverChanged) {
    Store store(root(), echoRules, options());
    const json good = json::parse(store.create(gameRecord("baseball")));
    // Applies one change to a copy of the good document, so each file has a single fault.
    const auto damaged = [&](auto change) {
        json document = good;
        change(document);
        return writeJson(document);
    };
    const std::vector<std::string> files = {
        damaged([](json& d) { d["schema"] = 2; }),
        damaged([](json& d) { d["schema"] = "1"; }),
        damaged([](json& d) { d["rules"] = "live-local-v2"; }),
        damaged([](json& d) { d["game"]["id"] = game.upperText(); }),
        damaged([](json& d) { d["game"]["id"] = "11111111-2222-4333-8444-555555555555"; }),
        damaged([](json& d) { d["game"]["sport"] = "tennis"; }),
        damaged([](json& d) { d["plays"] = json::object(); }),
        damaged([](json& d) { d["plays"] = json::array({1}); }),
        damaged([](json& d) { d.erase("history"); }),
        damaged([](json& d) { d.erase("game"); }),
        // Valid JSON, but as long as the limit.
        writeJson(good) + std::string(LocalScoringDocument::maxBytes - writeJson(good).size(), ' '),
    };
    for (const std::string& bytes : files) {
        // Cut short because the last file is as long as the size limit.
        SCOPED_TRACE(bytes.substr(0, 300));
        // Written past the store, which would not save such a document itself.
        AtomicFile::write(documentPath(), bytes);
        EXPECT_EQ(failureOf<QuelvoError>([&] { store.read(game); }), LocalScoringDocument::damaged);
        // One damaged file fails the whole list; it is not passed over as a stray file would be.
        EXPECT_EQ(failureOf<QuelvoError>([&] { store.savedGames(); }),
                  LocalScoringDocument::damaged);
        EXPECT_EQ(failureOf<QuelvoError>(
                      [&] { store.execute(command("update-game", json::object()), 0, game); }),
                  LocalScoringDocument::damaged);
        EXPECT_EQ(failureOf<QuelvoError>([&] { store.freshCopy(game, 0); }),
                  LocalScoringDocument::damaged);
        // Creating refuses because the file is there, whatever it holds, so a damaged game cannot
        // be replaced by a new one.
        EXPECT_EQ(failureOf<QuelvoError>([&] { store.create(gameRecord("baseball")); }),
                  Store::exists);
        // Compared after all five calls, so neither a read nor a refused command may repair or
        // rewrite the file.
        EXPECT_EQ(file(), bytes);
    }
    // A sport written loosely is still the sport; a file that is no JSON is the reader's error.
    AtomicFile::write(documentPath(),
                      damaged([](json& d) { d["game"]["sport"] = " Water Polo\n"; }));
    EXPECT_NO_THROW(store.read(game));
    AtomicFile::write(documentPath(), "{\"schema\": 1,");
    EXPECT_THROW(store.read(game), JsonError);
    EXPECT_EQ(file(), "{\"schema\": 1,");
}

TEST_F(LocalScoringStoreTest, CreatingRefusesAnExistingGameABadIdentifierAndAnUpperCaseOne) {
    Store store(root(), shippedRules(), options());
    json noID = gameRecord("soccer");
    noID.erase("id");
    // These records name no usable game, and they get the same answer as a game that already
    // exists.
    for (const json& record : {noID, gameRecord("soccer", "game-1"), json::array()}) {
        EXPECT_EQ(failureOf<QuelvoError>([&] { store.create(record); }), Store::exists);
    }
    // The file would carry another name than its game: refused before anything is written.
    EXPECT_EQ(failureOf<QuelvoError>([&] { store.create(gameRecord("soccer", game.upperText())); }),
              Store::invalidResult);
    EXPECT_FALSE(std::filesystem::exists(documentPath()));

    const json document = json::parse(store.create(gameRecord("soccer")));
    EXPECT_EQ(document.at("revision"), 0);
    // The store gives each new document a device id, which the record passed in does not contain.
    EXPECT_TRUE(Uuid::parse(document.at("deviceId").get<std::string>()));
    EXPECT_EQ(json::parse(file()), document);
    // The owner may read and write and nobody else has access, mode 0600. The mask leaves the
    // permission bits alone for the comparison.
    EXPECT_EQ(std::filesystem::status(documentPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(failureOf<QuelvoError>([&] { store.create(gameRecord("soccer")); }), Store::exists);
    // Comparing the whole document also shows that the second create did not draw a new device id.
    EXPECT_EQ(json::parse(file()), document);
}

TEST_F(LocalScoringStoreTest, RulesThatCannotLoadOrARulesProgramThatIsMissingStopTheStore) {
    // One script throws while loading, one loads but defines no QuelvoLocalRules, and one does not
    // parse. The constructor itself has to fail, so bad rules show before any game is touched.
    for (const char* rules : {"throw new Error('broken');", "var SomethingElse = {};", "}{"}) {
        SCOPED_TRACE(rules);
        EXPECT_EQ(failureOf<QuelvoError>([&] { Store(root(), rules, options()); }),
                  LocalRulesProcess::rulesUnusable);
    }
    Store::Options missing = options();
    missing.rulesProgram = folder.path() / "no-such-program";
    EXPECT_EQ(failureOf<QuelvoError>([&] { Store(root(), shippedRules(), missing); }),
              LocalRulesProcess::startFailed);
}

TEST_F(LocalScoringStoreTest, RulesThatNeverReturnAreEndedAtTheDeadlineAndTheNextCallWorks) {
    // The looping command uses up this deadline in full, so it is shorter than the usual one. It
    // still has to be long enough for the ordinary calls before and after.
    Store store(root(), echoRules, options(std::chrono::seconds(5)));
    store.create(gameRecord("volleyball"));
    const std::string before = file();
    EXPECT_EQ(failureOf<QuelvoError>([&] {
                  store.execute(command("update-game", {{"loop", true}}), 0, game);
              }),
              LocalRulesProcess::callFailed);
    EXPECT_EQ(file(), before);
    // A new process with the same rules takes the next command.
    EXPECT_EQ(store.execute(command("update-game", json::object()), 0, game).receipt.at("revision"),
              1);
}

TEST_F(LocalScoringStoreTest, AGameLockedByAnotherProcessIsRefusedAtOnceAndNothingIsWritten) {
    Store store(root(), shippedRules(), options());
    store.create(gameRecord("basketball"));
    const std::string before = file();
    // The probe takes the game's lock in a process of its own and prints "locked" once it has it;
    // until then, a command here could still succeed.
    peers::ChildProcess holder({QUELVO_LOCAL_SCORING_PROBE, "hold", root().string(), gameText});
    const auto until = std::chrono::steady_clock::now() + generous;
    // Also ends when the probe exits or time runs out, so a probe that fails cannot hang the test.
    // The assertion below then tells whether the lock was really taken.
    while (holder.standardOutput() != "locked\n" && std::chrono::steady_clock::now() < until &&
           !holder.hasExited()) {
        std::this_thread::yield();
    }
    ASSERT_EQ(holder.standardOutput(), "locked\n");
    EXPECT_EQ(failureOf<QuelvoError>([&] {
                  store.execute(command("add-play", {{"team", "home"}, {"points", 2}}), 0, game);
              }),
              LocalScoringLock::held);
    // Copying a game takes the lock as well, although it leaves the original as it is.
    EXPECT_EQ(failureOf<QuelvoError>([&] { store.freshCopy(game, 0); }), LocalScoringLock::held);
    EXPECT_EQ(file(), before);
    // Listing the games does not need the lock and works while another process holds it.
    EXPECT_EQ(store.savedGames().size(), 1u);
    // Ending the holder frees the lock. The refused play left the game at revision 0, so the same
    // play is now accepted on that revision.
    holder.stop();
    EXPECT_EQ(store.execute(command("add-play", {{"team", "home"}, {"points", 2}}), 0, game)
                  .receipt.at("revision"),
              1);
}

TEST_F(LocalScoringStoreTest, TwoProcessesScoringOneGameAtOnceLoseNoPlay) {
    const std::filesystem::path rules =
        QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper/rules.js";
    Store store(root(), shippedRules(), options());
    store.create(gameRecord("soccer"));
    // Each probe is told to score 40 plays, so two of them should make 80.
    const std::vector<std::string> arguments = {
        QUELVO_LOCAL_SCORING_PROBE, "score", root().string(), gameText, rules.string(),
        QUELVO_RULES_PROGRAM,       "40"};
    // Both work on the same file, and a command has to name the current revision. Each process
    // therefore has to take in the other's plays before it can add its own.
    peers::ChildProcess first(arguments);
    peers::ChildProcess second(arguments);
    ASSERT_TRUE(first.waitFor(std::chrono::minutes(4)));
    ASSERT_TRUE(second.waitFor(std::chrono::minutes(4)));
    // Both processes have ended by now, so a wait of no length just fetches the outcome, and the
    // assertions above make the dereference valid.
    EXPECT_TRUE(first.waitFor({})->succeeded()) << first.standardError();
    EXPECT_TRUE(second.waitFor({})->succeeded()) << second.standardError();
    const json document = stored(store);
    // A play overwritten by the other process would leave these three counts below 80.
    EXPECT_EQ(document.at("revision"), 80);
    EXPECT_EQ(document.at("plays").size(), 80u);
    EXPECT_EQ(document.at("game").at("team_score"), 80);
}

TEST_F(LocalScoringStoreTest, AWriterKilledMidWriteLeavesAWholeDocument) {
    const std::filesystem::path rules =
        QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper/rules.js";
    Store store(root(), shippedRules(), options());
    // A large game record makes every write long, so the kill lands inside one.
    json record = gameRecord("soccer");
    record["local_notes"] = std::string(20'000'000, 'n');
    store.create(record);
    peers::ChildProcess writer({QUELVO_LOCAL_SCORING_PROBE, "score", root().string(), gameText,
                                rules.string(), QUELVO_RULES_PROGRAM, "0"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    // Waits for a second saved play before the kill, so that there are finished documents to fall
    // back on. An early exit or the time limit ends the wait too.
    while (writer.standardOutput().find("saved 2\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until && !writer.hasExited()) {
        std::this_thread::yield();
    }
    ASSERT_NE(writer.standardOutput().find("saved 2\n"), std::string::npos)
        << writer.standardError();
    // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up.
    ASSERT_EQ(::kill(writer.pid(), SIGKILL), 0);
    ASSERT_TRUE(writer.waitFor(generous));

    const json document = stored(store);
    // The writer may have saved more between its message and the kill, so the exact revision is
    // not known.
    EXPECT_GE(document.at("revision"), 2);
    // The commands are all plays, so a whole document holds one play for each revision. The length
    // of the notes below would betray a file cut short.
    EXPECT_EQ(document.at("plays").size(), document.at("revision").get<std::size_t>());
    EXPECT_EQ(document.at("game").at("local_notes").get_ref<const std::string&>().size(),
              20'000'000u);
    // The lock died with its holder: this process scores on.
    EXPECT_NO_THROW(
        store.execute(command("add-play", {{"team", "away"}}), document.at("revision"), game));
}

TEST_F(LocalScoringStoreTest, AFreshCopyKeepsTheSetupAndOnlyTheSportsFormat) {
    // Fixes the present, so that the copy's start and creation times can be compared exactly.
    ManualWallClock clock(*parseInternetDate("2027-01-02T03:04:05Z"));
    Store::Options timed = options();
    timed.wallClock = &clock;
    Store store(root(), shippedRules(), timed);
    json record = gameRecord("volleyball");
    record["local_home_branding"] = "aG9tZQ==";
    record["local_away_branding"] = "YXdheQ==";
    // One entry belongs to the setup of the game and the other to its course; the copy may keep
    // the first and has to drop the second.
    record["metadata"] = {{"period_format", "best_of_3"}, {"serving", "home"}};
    record["share_url"] = "https://example.invalid/old";
    store.create(record);
    store.execute(command("add-play", {{"team", "home"}}), 0, game);
    const std::string before = file();

    // The play above moved the game to revision 1, so a copy asked for on revision 0 is refused as
    // out of date.
    EXPECT_EQ(failureOf<QuelvoError>([&] { store.freshCopy(game, 0); }), Store::changed);
    const json copy = json::parse(store.freshCopy(game, 1));
    const json& fresh = copy.at("game");
    for (const char* key :
         {"title", "sport", "level", "team_id", "team", "opponent", "location", "is_home_game",
          "season", "local_home_branding", "local_away_branding"}) {
        EXPECT_EQ(fresh.at(key), record.at(key)) << key;
    }
    EXPECT_NE(fresh.at("id"), gameText);
    EXPECT_EQ(fresh.at("local_previous_game_id"), gameText);
    EXPECT_EQ(fresh.at("share_url"), "");
    // The copy starts now, by the clock, and does not take over the start time of the old game.
    EXPECT_EQ(fresh.at("start_time"), "2027-01-02T03:04:05Z");
    EXPECT_EQ(fresh.at("created_at"), "2027-01-02T03:04:05Z");
    EXPECT_EQ(fresh.at("metadata"), json({{"period_format", "best_of_3"}}));
    EXPECT_EQ(fresh.at("team_score"), 0);
    EXPECT_EQ(copy.at("revision"), 0);
    EXPECT_EQ(file(), before);
    const Uuid copied = *Uuid::parse(fresh.at("id").get<std::string>());
    // The copy is already saved under its own id, so it can be opened at once, while the old
    // game's file keeps its bytes.
    EXPECT_EQ(json::parse(store.read(copied)), copy);

    peers::TemporaryFolder other;
    Store polo(other.path(), shippedRules(), timed);
    json water = gameRecord("water_polo");
    water["metadata"] = {{"period_format", "halves"}};
    polo.create(water);
    // Here the period format is not carried over, and the copy then has no metadata at all instead
    // of an empty object.
    EXPECT_FALSE(json::parse(polo.freshCopy(game, 0)).at("game").contains("metadata"));
}

TEST_F(LocalScoringStoreTest, SavedGamesAreListedLatestStartFirstAndStrayFilesAreSkipped) {
    Store store(root(), echoRules, options());
    // The first and last share a start time and the second has none, which covers ties and missing
    // values.
    const std::vector<std::pair<const char*, json>> games = {
        {"a1111111-2222-4333-8444-555555555555", "2026-10-01T10:00:00Z"},
        {"b1111111-2222-4333-8444-555555555555", json()},
        {"c1111111-2222-4333-8444-555555555555", "2026-12-01T10:00:00Z"},
        {"d1111111-2222-4333-8444-555555555555", "2026-10-01T10:00:00Z"},
    };
    for (const auto& [id, start] : games) {
        json record = gameRecord("soccer", id);
        if (start.is_null()) {
            record.erase("start_time");
        } else {
            record["start_time"] = start;
        }
        store.create(record);
    }
    // None of the three names is a lower-case UUID with the ending .json. An empty object would
    // count as a damaged game and fail the whole list, so the skipping has to go by name, before
    // the content is judged.
    AtomicFile::write(root() / "notes.json", "{}");
    AtomicFile::write(root() / "E1111111-2222-4333-8444-555555555555.json", "{}");
    AtomicFile::write(root() / "f1111111-2222-4333-8444-555555555555.txt", "{}");
    std::vector<std::string> order;
    for (const json& saved : store.savedGames()) order.push_back(saved.at("id"));
    // Equal starts keep the folder's order, so only their place in the list is checked.
    ASSERT_EQ(order.size(), 4u);
    // The December game comes first and the one without a start time last.
    EXPECT_EQ(order[0], games[2].first);
    EXPECT_EQ(order[3], games[1].first);
    // Takes places 1 and 2, the two games with equal starts, as a set, so either order passes.
    EXPECT_EQ(std::set<std::string>(order.begin() + 1, order.begin() + 3),
              (std::set<std::string>{games[0].first, games[3].first}));
}

TEST_F(LocalScoringStoreTest, AnExportIsThePrettyPrintedDocument) {
    Store store(root(), shippedRules(), options());
    store.create(gameRecord("football"));
    store.execute(command("add-play", {{"team", "home"}, {"points", 6}}), 0, game);
    const std::filesystem::path exported = folder.path() / "export.json";
    store.exportGame(game, exported);
    const std::string bytes = *AtomicFile::read(exported);
    EXPECT_EQ(bytes, writeJson(stored(store), {.pretty = true}));
    // Looks for the line break and the indent of two spaces directly, because the comparison above
    // uses the same writer on both sides.
    EXPECT_NE(bytes.find("\n  \"game\": {"), std::string::npos);
    // A game that does not exist fails before the target is touched, so the earlier export at the
    // same path survives.
    EXPECT_THROW(store.exportGame(*Uuid::parse("11111111-2222-4333-8444-555555555555"), exported),
                 FileError);
    EXPECT_EQ(*AtomicFile::read(exported), bytes);
}

}  // namespace
}  // namespace quelvo
