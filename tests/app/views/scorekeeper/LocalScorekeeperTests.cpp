/*
 * Drives the scorekeeper page in a real web view inside a GTK window, with a store that writes
 * game files to a temporary folder. The main fixture creates one game at revision 0 and opens the
 * host on it; tests then click in the page or post JSON to its message handler. Results are read
 * from the page's text, the stored document, the `saved` callbacks and the host's issue, which
 * have to agree. A derived fixture swaps in a small page of its own to test the address scheme.
 * The remaining tests run a probe program in a copied install tree or call the file functions
 * directly.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/Outcome.hpp"
#include "scoring/LocalSavedGame.hpp"
#include "scoring/LocalScoringLock.hpp"
#include "scoring/ScoringFixtures.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"
#include "views/scorekeeper/LocalScorekeeperPanel.hpp"
#include "web/LocalScorekeeper.hpp"
#include "web/LocalScorekeeperFiles.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using Files = LocalScorekeeperFiles;

// Kept in lower case on purpose of the checks: the same ID in upper case is one of the messages
// the host is expected to refuse.
const char* gameText = "3a4b5c6d-7e8f-4a0b-9c1d-2e3f4a5b6c7d";
// The parse result is dereferenced before any test runs, so gameText has to stay a valid UUID.
const Uuid game = *Uuid::parse(gameText);
const std::filesystem::path shippedPage =
    QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper";

// Fills the options in a function because the fixture needs them as one expression in the store's
// member initialiser.
ScriptedLocalScoringStore::Options rulesOptions() {
    ScriptedLocalScoringStore::Options options;
    options.rulesProgram = QUELVO_RULES_PROGRAM;
    options.deadline = std::chrono::seconds(60);
    return options;
}

using view_test::PageAnswer;

// Members are destroyed in reverse order of declaration, so the store goes before the folder it
// writes to, and the host before the `saved` list its callback appends to.
class LocalScorekeeperTest : public ::testing::Test {
  protected:
    // GoogleTest calls this before it constructs the first fixture object, so GTK is running by
    // the time the Gtk::Window member is created.
    static void SetUpTestSuite() { view_test::startGtk(); }

    // The record has to exist before open(), which hands the host only the game's ID and the
    // store.
    void SetUp() override {
        store.create(testing::localGameRecord("basketball", gameText));
        window.set_default_size(420, 720);
    }
    // The panel was built on the host, so it goes first. The host then closes its web view, and
    // only after that is the fixture's own reference to the session released.
    void TearDown() override {
        panel.reset();
        host.close();
        g_object_unref(session);
    }

    // Returns void because the ASSERT macros leave a function with a plain return. The web view is
    // checked before the panel is built around the host.
    void open(const std::filesystem::path& resources = shippedPage) {
        host.open(game, store, resources, session);
        ASSERT_TRUE(host.web().get());
        panel = std::make_unique<LocalScorekeeperPanel>(
            host, [] {}, [] {});
        window.set_child(*panel);
        window.present();
    }

    // `body` is run as the body of an async function: it may use await, and what it returns
    // arrives as `value`. A rejected promise arrives as `error` instead.
    PageAnswer run(const std::string& body) { return view_test::runInPage(host.web().get(), body); }

    // Posts `message` to the store's handler as the page does.
    PageAnswer post(const json& message) {
        // JSON text is also a valid JavaScript expression, so the dumped message goes into the
        // call unquoted and reaches the handler as an object. The awaited promise carries the
        // host's reply or its refusal.
        return run(
            "return await window.webkit.messageHandlers.zorvantaQuelvoLocalStore"
            ".postMessage(" +
            message.dump() + ");");
    }

    bool pageShows(const std::string& selector, const std::string& text) {
        return view_test::pageShows(host.web().get(), selector, text);
    }
    void click(const std::string& selector) {
        ASSERT_TRUE(view_test::clickInPage(host.web().get(), selector)) << selector;
    }

    json document() const { return store.document(game); }

    peers::TemporaryFolder folder;
    // The store takes its rules from the rules.js that lies in the shipped page's folder.
    ScriptedLocalScoringStore store{folder.path() / "Local Scoring",
                                    *AtomicFile::read(shippedPage / "rules.js"), rulesOptions()};
    // An ephemeral session keeps its website data in memory, so one test's page leaves nothing for
    // the next. The call returns a reference the fixture owns and drops in TearDown.
    WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    // Grows by one entry for each call of the host's callback, so its size counts the saved
    // commands and an empty list shows that nothing was saved.
    std::vector<Outcome<LocalSavedGame>> saved;
    // Inside the lambda `game` is the callback's outcome and hides the game ID of the same name.
    LocalScorekeeper host{[this](const Outcome<LocalSavedGame>& game) { saved.push_back(game); }};
    Gtk::Window window;
    // A pointer because the panel is built in open(), after the host has its web view.
    std::unique_ptr<LocalScorekeeperPanel> panel;
};

// Builds a command with a fresh request ID on each call, so two calls with equal arguments still
// give two distinct commands. Pass another `id` to aim the command at a different game.
json command(const std::string& action, json payload, const std::string& id = gameText) {
    return {{"gameId", id},
            {"requestId", Uuid::random().lowerText()},
            {"action", action},
            {"payload", std::move(payload)}};
}

// After each click the test waits for the next revision before it clicks again, so every command
// starts from the state the one before it left.
TEST_F(LocalScorekeeperTest, ThePagePlaysAGameThroughTheRulesAndTheStoreKeepsIt) {
    open();
    ASSERT_TRUE(pageShows("#status", "revision 0"));
    ASSERT_TRUE(pageShows("#home .name", "Lions"));
    click("#start");
    ASSERT_TRUE(pageShows("#status", "revision 1"));
    click("button[data-team=home][data-points='2']");
    ASSERT_TRUE(pageShows("#status", "revision 2"));
    click("button[data-team=away][data-points='3']");
    ASSERT_TRUE(pageShows("#status", "revision 3"));
    click("button[data-team=home][data-points='1']");
    ASSERT_TRUE(pageShows("#status", "revision 4"));
    // Undo is itself a saved command: the revision goes on from 4 to 5 while the last play, one
    // point for home, is taken back. Home drops from 3 to 2 and away stays at 3.
    click("#undo");
    ASSERT_TRUE(pageShows("#status", "revision 5"));
    EXPECT_TRUE(pageShows("#home .score", "2"));
    EXPECT_TRUE(pageShows("#away .score", "3"));

    // Read back from the file the store wrote.
    const json kept = document();
    EXPECT_EQ(kept.at("revision"), 5);
    EXPECT_EQ(kept.at("game").at("status"), "live");
    EXPECT_EQ(kept.at("game").at("team_score"), 2);
    EXPECT_EQ(kept.at("game").at("opponent_score"), 3);
    // Three plays were added and one undone, which leaves two.
    EXPECT_EQ(kept.at("plays").size(), 2u);
    // The owner was handed the game after every saved command.
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved.back().value().id, gameText);
    // The game handed to the callback must equal the one parsed from the store's own bytes, not
    // merely carry the same ID.
    EXPECT_EQ(saved.back().value().game, LocalSavedGame::read(store.read(game))->game);
    EXPECT_FALSE(host.issue().get());

    // The page's context had no random UUID of its own: the host's takes the version-4 form.
    const PageAnswer uuid = run("return crypto.randomUUID();");
    ASSERT_TRUE(uuid.value);
    EXPECT_TRUE(Uuid::parse(uuid.value->get<std::string>()));
    // Outside strict mode a write to a read-only property is ignored without an error, so the flag
    // set to false here must still read true.
    const PageAnswer globals =
        run("window.zorvantaQuelvoLocal = false; return [window.zorvantaQuelvoLocal, "
            "Object.isFrozen(window.zorvantaQuelvoPresentation), "
            "window.zorvantaQuelvoPresentation.embedded];");
    EXPECT_EQ(globals.value, json::array({true, true, true}));

    EXPECT_TRUE(view_test::saveWebViewSnapshot(host.web().get(), "local-scorekeeper-page"));
    EXPECT_TRUE(
        view_test::saveScreenshotWithPage(*panel, host.web().get(), "local-scorekeeper-panel"));
}

// Each message is an object sent from the game's own route, so it gets as far as the check of its
// shape and is refused there.
TEST_F(LocalScorekeeperTest, MalformedMessagesAreNotSavedAndAWellFormedOneClearsTheIssue) {
    open();
    ASSERT_TRUE(pageShows("#status", "revision 0"));
    // The page's rejected promise and the host's issue carry this same text.
    const std::string invalid =
        std::string(LocalScorekeeper::notSavedPrefix) + LocalScorekeeper::invalidRequestText;
    // Each entry breaks a rule of its own: the ID in upper case, a surplus key, no expected
    // revision, a fractional one, a command that is a string, a foreign game ID, and an unknown
    // operation.
    const std::vector<json> malformed = {
        {{"operation", "snapshot"}, {"gameId", game.upperText()}},
        {{"operation", "snapshot"}, {"gameId", gameText}, {"extra", 1}},
        {{"operation", "command"}, {"command", command("add-play", {{"team", "home"}})}},
        {{"operation", "command"},
         {"command", command("add-play", {{"team", "home"}})},
         {"expectedRevision", 0.5}},
        {{"operation", "command"}, {"command", "add-play"}, {"expectedRevision", 0}},
        // A score for another game.
        {{"operation", "command"},
         {"command", command("add-play", {{"team", "home"}}, Uuid::random().lowerText())},
         {"expectedRevision", 0}},
        {{"operation", "erase"}, {"gameId", gameText}},
    };
    for (const json& message : malformed) {
        const PageAnswer answer = post(message);
        EXPECT_FALSE(answer.value) << message.dump();
        EXPECT_EQ(answer.error, invalid) << message.dump();
        EXPECT_EQ(host.issue().get(), invalid) << message.dump();
    }
    // A single accepted command would have moved the revision to 1 and added an entry to `saved`.
    EXPECT_EQ(document().at("revision"), 0);
    EXPECT_TRUE(saved.empty());

    // A well-formed snapshot answers only the four keys; a saved command clears the issue.
    const PageAnswer shown = post({{"operation", "snapshot"}, {"gameId", gameText}});
    ASSERT_TRUE(shown.value) << shown.error.value_or("");
    // The count matters as much as the keys: a fifth one would mean the snapshot hands the page
    // more than it should get.
    EXPECT_EQ(shown.value->size(), 4u);
    EXPECT_EQ(shown.value->at("deviceId"), document().at("deviceId"));
    // Revision 0 is still the right expectation because none of the refused messages changed the
    // game; the receipt then reports revision 1.
    const PageAnswer receipt = post({{"operation", "command"},
                                     {"command", command("add-play", {{"team", "away"}})},
                                     {"expectedRevision", 0}});
    ASSERT_TRUE(receipt.value) << receipt.error.value_or("");
    EXPECT_EQ(receipt.value->at("revision"), 1);
    EXPECT_FALSE(host.issue().get());
}

// These messages are turned away with the not-connected text, and unlike malformed ones they leave
// the host's issue unset.
TEST_F(LocalScorekeeperTest, AMessageThatIsNoObjectOrComesOffTheGamesRouteIsNotConnected) {
    open();
    ASSERT_TRUE(pageShows("#status", "revision 0"));
    const json order = {{"operation", "command"},
                        {"command", command("add-play", {{"team", "home"}})},
                        {"expectedRevision", 0}};
    // A bare string is valid to post but is no object, so the host refuses it before it looks for
    // an operation.
    const PageAnswer text = run(
        "return await window.webkit.messageHandlers.zorvantaQuelvoLocalStore.postMessage('x');");
    EXPECT_EQ(text.error, LocalScorekeeper::notConnectedText);
    // The same command passes on the game's own route, and nowhere else.
    ASSERT_TRUE(post(order).value);
    // Changing only the fragment does not reload the document, so the page and its handler live
    // on. What differs for the next post is the game named in the route.
    run("location.hash = '#/game/" + Uuid::random().lowerText() + "/scorekeeper'; return 1;");
    const PageAnswer moved = post(order);
    EXPECT_EQ(moved.error, LocalScorekeeper::notConnectedText);
    EXPECT_FALSE(host.issue().get());
    // The order was posted twice but counted once, on the game's own route.
    EXPECT_EQ(document().at("revision"), 1);
}

TEST_F(LocalScorekeeperTest, AGameLockedByAnotherProcessIsNotSavedAndThePageSaysSo) {
    open();
    ASSERT_TRUE(pageShows("#status", "revision 0"));
    // The file's exact bytes are kept, so that even a rewrite with the same revision would be
    // noticed after the refusal.
    const std::string before = *AtomicFile::read(store.path(game));
    // The lock is held by a real second process, which prints "locked" once it has it.
    peers::ChildProcess holder(
        {QUELVO_LOCAL_SCORING_PROBE, "hold", store.root().string(), gameText});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Clicking before the lock is held would let the score through. The loop also ends when the
    // process exits or 60 seconds pass, so a probe that fails early does not cost the whole wait.
    while (holder.standardOutput() != "locked\n" && std::chrono::steady_clock::now() < until &&
           !holder.hasExited()) {
        std::this_thread::yield();
    }
    ASSERT_EQ(holder.standardOutput(), "locked\n");

    click("button[data-team=home][data-points='3']");
    const std::string refused =
        std::string(LocalScorekeeper::notSavedPrefix) + LocalScoringLock::held;
    ASSERT_TRUE(pageShows("#error", refused));
    EXPECT_EQ(host.issue().get(), refused);
    EXPECT_EQ(*AtomicFile::read(store.path(game)), before);
    EXPECT_TRUE(saved.empty());
    // The panel redraws from the main loop, so pending events are handled before its text is
    // looked up.
    view_test::drainEvents();
    EXPECT_TRUE(view_test::shows(*panel, refused, "quelvo-attention"));
    EXPECT_TRUE(
        view_test::saveScreenshotWithPage(*panel, host.web().get(), "local-scorekeeper-locked"));

    // With the lock released the same click is saved as revision 1, not 2: the refused score was
    // dropped rather than queued. The successful save also clears the issue.
    holder.stop();
    click("button[data-team=home][data-points='3']");
    ASSERT_TRUE(pageShows("#status", "revision 1"));
    EXPECT_FALSE(host.issue().get());
}

// The address of every navigation a web view asks its policy about, heard before any handler
// answers; once heard, the answer is given within the same emission.
class NavigationsAsked {
  public:
    // The hook hears the signal for all web views, not one instance. The signal's ID can be looked
    // up only after the web view class has been initialised, so create this object once a page is
    // open. `signal_` is declared before `hook_` because the hook is made from it.
    NavigationsAsked()
        : signal_(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW)),
          hook_(g_signal_add_emission_hook(signal_, 0, &NavigationsAsked::heard, this, nullptr)) {}
    // The hook holds a bare pointer to this object, so it has to be removed before the object
    // goes. That pointer is also why copying is disabled.
    ~NavigationsAsked() { g_signal_remove_emission_hook(signal_, hook_); }
    NavigationsAsked(const NavigationsAsked&) = delete;
    NavigationsAsked& operator=(const NavigationsAsked&) = delete;

    // Compares the whole address as text, so a test must ask for it exactly as WebKit reports it.
    bool asked(const std::string& address) const {
        return std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end();
    }

  private:
    // `values` starts with the web view itself, followed by the signal's arguments: the decision
    // at 1 and its type at 2.
    static gboolean heard(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
        // Response decisions are of another class and carry no navigation action. The two other
        // types, navigation and new window, both allow the cast below.
        if (WebKitPolicyDecisionType(g_value_get_enum(&values[2])) !=
            WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* decision = WEBKIT_NAVIGATION_POLICY_DECISION(g_value_get_object(&values[1]));
            WebKitURIRequest* request = webkit_navigation_action_get_request(
                webkit_navigation_policy_decision_get_navigation_action(decision));
            static_cast<NavigationsAsked*>(self)->addresses_.emplace_back(
                webkit_uri_request_get_uri(request));
        }
        // Returning TRUE keeps the hook installed; FALSE would remove it after the first signal.
        return TRUE;
    }

    guint signal_;
    gulong hook_;
    std::vector<std::string> addresses_;
};

// WebKit itself keeps the page from http and https; the host turns away what it is asked about.
TEST_F(LocalScorekeeperTest, TheTopLevelPageCannotLeaveForAnotherSchemeOrHost) {
    open();
    ASSERT_TRUE(pageShows("#status", "revision 0"));
    // Created after the page has loaded, so the page's own first navigation is not among the
    // addresses heard.
    NavigationsAsked navigations;
    WebKitWebView* view = host.web().get();
    const std::string page = LocalScorekeeper::pageAddress(game);
    // The mark lives in the document's window object and is lost if another document replaces it,
    // even one loaded from the same address.
    run("window.stayed = true; return 1;");
    // Dumping the address as JSON gives a quoted and escaped JavaScript string, so an address with
    // markup such as the data: one fits into the script unchanged.
    const auto followLink = [&](const std::string& address) {
        run("const a = document.createElement('a'); a.href = " + json(address).dump() +
            "; document.body.append(a); a.click(); return 1;");
    };
    struct Case {
        std::string address;
        std::function<void(const std::string&)> leave;
    };
    // The first three are links followed inside the page. The https address is loaded from the
    // host's side, so that its policy is asked about it.
    const std::vector<Case> cases = {
        {"quelvo-local://other/index.html", followLink},
        {"data:text/html,<p>away</p>", followLink},
        {"about:blank", followLink},
        {"https://127.0.0.1:9/scores",
         [&](const std::string& address) { webkit_web_view_load_uri(view, address.c_str()); }},
    };
    for (const Case& c : cases) {
        c.leave(c.address);
        // Without this wait the checks below could pass simply because the navigation had not been
        // tried yet.
        ASSERT_TRUE(view_test::iterateUntil([&] { return navigations.asked(c.address); }))
            << c.address;
        // A round trip through the page's process, after the answer reached it.
        const PageAnswer stayed = run("return [window.stayed === true, location.href];");
        // Checked from both sides: the page still has its mark and address, and the web view
        // reports that same address to the program.
        EXPECT_EQ(stayed.value, json::array({true, page})) << c.address;
        EXPECT_EQ(std::string(webkit_web_view_get_uri(view)), page) << c.address;
    }
    EXPECT_FALSE(host.issue().get());
    // Still the game's scorekeeper, connected to its store.
    click("button[data-team=home][data-points='2']");
    ASSERT_TRUE(pageShows("#status", "revision 1"));
    EXPECT_EQ(document().at("revision"), 1);
}

// A page of the test's own beside a file outside its folder and a link that leads there.
class LocalSchemeTest : public LocalScorekeeperTest {
  protected:
    void SetUp() override {
        LocalScorekeeperTest::SetUp();
        std::filesystem::create_directories(root);
        write(root / "index.html", "<!doctype html><title>Probe page</title><p>probe</p>");
        // Counts its own runs, so a refused address that ran the script after all would show up as
        // a number above 1.
        write(root / "probe.js", "window.probed = (window.probed || 0) + 1;");
        write(root / "framed.html", "<script>parent.postMessage('framed', '*');</script>");
        write(folder.path() / "outside.js", "window.outside = true;");
        std::filesystem::create_symlink(folder.path() / "outside.js", root / "link.js");
    }
    static void write(const std::filesystem::path& file, const std::string& bytes) {
        AtomicFile::write(file, bytes);
    }
    // Loads `address` as a script of the page: "loaded" or "refused".
    std::string script(const std::string& address) {
        // The address is placed between single quotes without escaping, so it must not contain a
        // quote or a backslash.
        const PageAnswer answer =
            run("return await new Promise((done) => { const s = document.createElement('script');"
                " s.src = '" +
                address +
                "'; s.onload = () => done('loaded'); s.onerror = () => done('refused');"
                " document.head.append(s); });");
        // If the script itself failed to run, its error text is returned, so the comparison shows
        // the cause instead of throwing on a missing value.
        return answer.value.value_or(answer.error.value_or("")).get<std::string>();
    }

    // Initialised from the base fixture's temporary folder, which is constructed before this
    // member.
    std::filesystem::path root = folder.path() / "page";
};

// Tries a foreign host, a query, an encoded "../", an encoded backslash and a link that leads out
// of the folder, each against a file that really exists.
TEST_F(LocalSchemeTest, OnlyTheFolderItsAddressesNameIsServed) {
    open(root);
    ASSERT_TRUE(pageShows("p", "probe"));
    EXPECT_EQ(script("quelvo-local://scorekeeper/probe.js"), "loaded");
    EXPECT_EQ(script("quelvo-local://other/probe.js"), "refused");
    EXPECT_EQ(script("quelvo-local://scorekeeper/probe.js?q"), "refused");
    EXPECT_EQ(script("quelvo-local://scorekeeper/%2e%2e%2foutside.js"), "refused");
    EXPECT_EQ(script("quelvo-local://scorekeeper/probe.js%5c"), "refused");
    EXPECT_EQ(script("quelvo-local://scorekeeper/link.js"), "refused");
    // Six addresses were tried and one was loaded, so probe.js ran once and outside.js left no
    // mark.
    EXPECT_EQ(run("return [window.probed, window.outside === undefined];").value,
              json::array({1, true}));

    // A frame never loads, not even one of the page's own.
    const PageAnswer frame =
        run("return await new Promise((done) => {"
            " window.addEventListener('message', (e) => done(e.data));"
            " document.addEventListener('securitypolicyviolation', () => done('blocked'));"
            " const f = document.createElement('iframe'); f.src = 'framed.html';"
            " document.body.append(f); });");
    EXPECT_EQ(frame.value, "blocked") << frame.error.value_or("");
}

TEST_F(LocalSchemeTest, OpeningTheOpenGameAgainKeepsThePage) {
    open(root);
    ASSERT_TRUE(pageShows("p", "probe"));
    WebKitWebView* view = host.web().get();
    run("window.kept = true; return 1;");
    // Same game, same folder: the web view must be the same object and its document must not
    // reload, which the pointer and the page's own mark show separately.
    host.open(game, store, root, session);
    EXPECT_EQ(host.web().get(), view);
    EXPECT_EQ(run("return window.kept === true;").value, true);

    host.close();
    EXPECT_FALSE(host.web().get());
    EXPECT_FALSE(host.gameID());
    // close() drops the web view and the game ID but keeps the folder last opened.
    EXPECT_EQ(host.resourceRoot(), root);
}

// The program as installed, its resources copied from the source tree: the local scorekeeper
// finds its page there or says that the build lacks it.
TEST(LocalScorekeeperResourcesTest, ABuildWithoutThePageSaysSoInThePanel) {
    namespace fs = std::filesystem;
    // `damage` changes the copied resources before the probe runs, and `shown` is the probe's
    // whole standard output.
    struct Case {
        const char* name;
        std::function<void(const fs::path& resources)> damage;
        std::string shown;
    };
    const std::string missing =
        std::string("no page\nBroadcast\n") + LocalScorekeeper::missingText + "\n";
    const std::vector<Case> cases = {
        {"the page", [](const fs::path&) {}, "page\nBroadcast\n"},
        {"no page folder",
         [](const fs::path& resources) { fs::remove_all(resources / Files::folderName); }, missing},
        {"a page folder without its entry",
         [](const fs::path& resources) {
             fs::remove(resources / Files::folderName / Files::entry);
         },
         missing},
    };
    // Each case gets a tree of its own, so what one removes is still there for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peers::TemporaryFolder tree;
        fs::create_directories(tree.path() / "bin");
        fs::create_directories(tree.path() / "share");
        const fs::path probe = tree.path() / "bin" / "local-scorekeeper";
        std::error_code sameDisk;
        // A hard link puts the program at its installed place without copying its bytes. It fails
        // across file systems; the error code is then set and the file is copied instead.
        fs::create_hard_link(QUELVO_LOCAL_SCOREKEEPER_PROBE, probe, sameDisk);
        if (sameDisk) fs::copy_file(QUELVO_LOCAL_SCOREKEEPER_PROBE, probe);
        const fs::path resources = tree.path() / "share" / "zorvanta-quelvo";
        // Copied, not linked, because the cases delete from it and the source tree must stay
        // whole.
        fs::copy(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo", resources,
                 fs::copy_options::recursive);
        c.damage(resources);

        // rules.js is passed from the source tree, so the store has its rules even where the page
        // folder was removed. A build without the page is expected to exit with 0 and say so in
        // its output.
        const peers::ChildOutcome outcome =
            peers::ChildProcess::run({probe.string(), (tree.path() / "Local Scoring").string(),
                                      (shippedPage / "rules.js").string(), QUELVO_RULES_PROGRAM},
                                     std::chrono::seconds(120), {});
        EXPECT_EQ(outcome.exit.code, 0) << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, c.shown);
    }
}

TEST(LocalScorekeeperFilesTest, AddressesNameFilesOfTheFolderAlone) {
    peers::TemporaryFolder folder;
    const std::filesystem::path root = folder.path() / "page";
    std::filesystem::create_directories(root / "inner");
    folder.write("page/index.html", "page");
    folder.write("page/inner/app.js", "js");
    folder.write("secret.txt", "secret");
    std::filesystem::create_symlink(folder.path() / "secret.txt", root / "out.txt");
    std::filesystem::create_symlink(root / "inner" / "app.js", root / "in.js");
    // Resolved paths come back with links followed. The temporary folder may itself lie behind a
    // link, so the expected paths are built on the canonical root.
    const std::filesystem::path canonicalRoot = std::filesystem::canonical(root);

    // Three results are told apart: a file, an address refused for its form, and a well-formed
    // address whose file lies outside the folder.
    struct Case {
        const char* address;
        std::optional<std::filesystem::path> file;  // none: refused
        bool outside = false;
    };
    // Percent escapes are decoded before the path is judged: "inner%2Fapp.js" names inner/app.js,
    // while "%2e%2e%2f" becomes "../" and is refused. Even an empty query, a lone "?", is refused.
    // A link is judged by its target, so in.js passes and out.txt does not.
    const std::vector<Case> cases = {
        {"quelvo-local://scorekeeper/", canonicalRoot / "index.html"},
        {"quelvo-local://scorekeeper/inner/app.js", canonicalRoot / "inner" / "app.js"},
        {"quelvo-local://scorekeeper/inner%2Fapp.js", canonicalRoot / "inner" / "app.js"},
        {"quelvo-local://scorekeeper/in.js", canonicalRoot / "inner" / "app.js"},
        {"quelvo-local://other/index.html", std::nullopt},
        {"https://scorekeeper/index.html", std::nullopt},
        {"quelvo-local://scorekeeper/index.html?q", std::nullopt},
        {"quelvo-local://scorekeeper/index.html?", std::nullopt},
        {"quelvo-local://scorekeeper/%2e%2e%2fsecret.txt", std::nullopt},
        {"quelvo-local://scorekeeper/inner/..%2F..%2Fsecret.txt", std::nullopt},
        {"quelvo-local://scorekeeper/inner%5Capp.js", std::nullopt},
        {"quelvo-local://scorekeeper/index.html%00.js", std::nullopt},
        {"quelvo-local://scorekeeper/%zz", std::nullopt},
        {"quelvo-local://scorekeeper/out.txt", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const Files::Resolved resolved = Files::resolve(root, c.address);
        if (c.file) {
            ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(resolved)) << c.address;
            EXPECT_EQ(std::get<std::filesystem::path>(resolved), *c.file) << c.address;
        } else if (c.outside) {
            EXPECT_TRUE(std::holds_alternative<Files::OutsideFolder>(resolved)) << c.address;
        } else {
            EXPECT_TRUE(std::holds_alternative<Files::BadAddress>(resolved)) << c.address;
        }
    }
}

// The match is exact: "APP.JS" and "page.htm" fall back to the plain byte type, as does a name
// with no extension.
TEST(LocalScorekeeperFilesTest, TheContentTypeComesFromTheExtensionAsWritten) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"index.html", "text/html"},
        {"app.js", "text/javascript"},
        {"style.css", "text/css"},
        {"logo.svg", "image/svg+xml"},
        {"logo.png", "image/png"},
        {"logo.webp", "image/webp"},
        {"inter.woff2", "font/woff2"},
        {"teams.json", "application/json"},
        {"APP.JS", "application/octet-stream"},
        {"page.htm", "application/octet-stream"},
        {"README", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(Files::contentType(name), type) << name;
}

TEST(LocalScorekeeperFilesTest, TheProgramsResourcesHoldThePage) {
    EXPECT_EQ(Files::in(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo"), shippedPage);
    peers::TemporaryFolder empty;
    // The folder is there but has no entry page, so nothing is found; the folder's existence is
    // not enough.
    std::filesystem::create_directories(empty.path() / "LocalScorekeeper");
    EXPECT_FALSE(Files::in(empty.path()));
}

}  // namespace
}  // namespace quelvo
