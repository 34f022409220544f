/*
 * Checks one path through the assembled local scorekeeper: a command posted from its web page goes
 * to the real scoring store, and the result shows in the model's scoreboard and score status. A
 * wrapper around the store counts reads, which lets the test prove that the board was fed from the
 * command's own answer. The order matters: the harness is configured, the game created, the page
 * opened and seen to be ready, and only then is the command sent.
 */
#include "assembly/ApplicationParts.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/GameServiceDoubles.hpp"
#include "app/model/ModelHarness.hpp"
#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

const std::filesystem::path shippedPage =
    QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper";

// The real store, counting what is read back from it.
class CountedStore final : public LocalScoringStore {
  public:
    // The rules come from the same folder as the page opened in the test, so both sides work from
    // one set of files.
    explicit CountedStore(const std::filesystem::path& root)
        : store_(root, *AtomicFile::read(shippedPage / "rules.js"), options()) {}
    const std::filesystem::path& root() const override { return store_.root(); }
    // The only counted call; freshCopy and savedGames pass through without touching the counter.
    std::string read(const Uuid& gameID) override {
        ++reads;
        return store_.read(gameID);
    }
    std::string create(const json& game) override { return store_.create(game); }
    Executed execute(const json& command, std::int64_t expectedRevision,
                     const Uuid& gameID) override {
        return store_.execute(command, expectedRevision, gameID);
    }
    std::string freshCopy(const Uuid& gameID, std::int64_t expectedRevision) override {
        return store_.freshCopy(gameID, expectedRevision);
    }
    std::vector<json> savedGames() override { return store_.savedGames(); }
    void exportGame(const Uuid& gameID, const std::filesystem::path& file) override {
        store_.exportGame(gameID, file);
    }

    int reads = 0;

  private:
    // Static, because it is called while store_ is still being constructed.
    static ScriptedLocalScoringStore::Options options() {
        ScriptedLocalScoringStore::Options options;
        options.rulesProgram = QUELVO_RULES_PROGRAM;
        options.deadline = std::chrono::seconds(60);
        return options;
    }

    ScriptedLocalScoringStore store_;
};

// The local scorekeeper as the application wires it, over the model's local scoring and no
// window: a score saved in its page reaches the board, and the saved game is not read back.
TEST(ApplicationPartsTest, AScoreSavedInTheLocalScorekeeperReachesTheBoardWithoutAReadBack) {
    view_test::startGtk();
    peers::TemporaryFolder folder;
    const auto store = std::make_shared<CountedStore>(folder.path() / "Local Scoring");
    model_test::ModelHarness harness;
    harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}});
    // The test keeps its own share of the store, to read the counter and to hand the same store to
    // the page.
    harness.localScoringStore = store;
    AdHocBroadcast::Setup setup = model_test::scrimmage();
    setup.sport = "Basketball";
    setup.localOnly = true;
    const AdHocBroadcast broadcast(setup);
    QuelvoModel& model = harness.model();
    model.loading().createAdHoc(broadcast);
    // The command below names this game, so local scoring must already be on it for the score to
    // reach the board.
    ASSERT_EQ(model.localScoring().localScoringGameID().get(), broadcast.id());

    const std::unique_ptr<LocalScorekeeper> local =
        ApplicationParts::makeLocalScorekeeper(model.localScoring());
    WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    local->open(broadcast.id(), *store, shippedPage, session);
    // Waiting for this text proves that the page has loaded the game, and it fixes the revision
    // the command must expect.
    ASSERT_TRUE(view_test::pageShows(local->web().get(), "#status", "revision 0"));

    // Taken after the page has opened, so that reads made while opening do not count against the
    // command.
    const int readsBefore = store->reads;
    const json order{{"gameId", broadcast.id().lowerText()},
                     {"requestId", Uuid::random().lowerText()},
                     {"action", "add-play"},
                     {"payload", {{"team", "home"}, {"points", 2}}}};
    // Posts through the page's own message handler and awaits the reply; the dumped JSON serves as
    // a JavaScript object literal.
    const view_test::PageAnswer receipt = view_test::runInPage(
        local->web().get(),
        "return await window.webkit.messageHandlers.zorvantaQuelvoLocalStore.postMessage(" +
            json{{"operation", "command"}, {"command", order}, {"expectedRevision", 0}}.dump() +
            ");");
    // A missing value would make the next line dereference an empty optional, so the test stops
    // here and prints the page's error.
    ASSERT_TRUE(receipt.value) << receipt.error.value_or("");
    EXPECT_EQ(receipt.value->at("revision"), 1);
    EXPECT_EQ(store->reads, readsBefore) << "the saved game came with the command's answer";
    // The new game has no points yet, so one home play of 2 gives 2.
    EXPECT_EQ(model.content().scoreboard()->homeScore, 2);
    EXPECT_EQ(model.scores().scoreStatus().get(), LocalScoring::savedStatus);

    local->close();
    // The test owns the reference that the constructor function returned and drops it after the
    // scorekeeper is closed.
    g_object_unref(session);
}

}  // namespace
}  // namespace quelvo
