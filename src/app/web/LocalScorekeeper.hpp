#pragma once

#include <webkit/webkit.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Uuid.hpp"
#include "model/Published.hpp"
#include "platform/Outcome.hpp"
#include "scoring/LocalSavedGame.hpp"
#include "scoring/LocalScoringStore.hpp"
#include "scoring/ScorekeeperDocumentSeal.hpp"

namespace quelvo {

// The local scorekeeper: the page from the program's own resources, served through the
// "quelvo-local" scheme into a web view of its own, keeping score of one saved game with no
// network. The page's "snapshot" and "command" messages reach the local scoring store; every
// saved command hands the game, as the store saved it, to the owner's `Saved`. Lives on the GLib
// main loop.
class LocalScorekeeper {
  public:
    static constexpr const char* handlerName = "zorvantaQuelvoLocalStore";
    static constexpr double pageZoom = 0.85;
    static constexpr std::chrono::seconds loadTimeout{60};

    static constexpr const char* missingText =
        "Local scorekeeper is missing from this pilot build.";
    static constexpr const char* notConnectedText = "Local scoring is not connected.";
    static constexpr const char* invalidRequestText = "Invalid local scoring request.";
    static constexpr const char* notSavedPrefix = "Score not saved: ";
    static constexpr const char* closedText =
        "Scorekeeper closed unexpectedly. Reload to restore the saved game.";
    static constexpr const char* timedOutText = "The local scorekeeper page did not load.";

    // Takes the game after every saved command, or why its document did not read as one.
    using Saved = std::function<void(const Outcome<LocalSavedGame>& saved)>;

    // The page's address for `game`.
    static std::string pageAddress(const Uuid& game);

    explicit LocalScorekeeper(Saved onSaved);
    ~LocalScorekeeper();
    LocalScorekeeper(const LocalScorekeeper&) = delete;
    LocalScorekeeper& operator=(const LocalScorekeeper&) = delete;

    const Published<WebKitWebView*>& web() const { return web_; }
    const Published<std::optional<std::string>>& issue() const { return issue_; }
    const std::optional<Uuid>& gameID() const { return gameID_; }
    const std::optional<std::filesystem::path>& resourceRoot() const { return resourceRoot_; }

    // Shows the page of `id`, scored through `store` (which outlives the page); `resources`
    // none takes the program's own. `session` none is the default, persistent one.
    void open(const Uuid& id, LocalScoringStore& store,
              std::optional<std::filesystem::path> resources, WebKitNetworkSession* session);
    // Unloads the page and forgets the game; the resource folder stays.
    void close();
    // Loads the saved game's page again.
    void reload();

  private:
    struct Signals;

    // The scheme's one handler, for every web view: each request goes to the host of its view.
    static void serveRequest(WebKitURISchemeRequest* request, gpointer);
    void serveFile(WebKitURISchemeRequest* request) const;
    gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void loadChanged(WebKitLoadEvent event);
    void loadFailed(const GError* error);
    void messageReceived(WebKitUserContentManager* manager, JSCValue* value,
                         WebKitScriptMessageReply* reply);
    bool connected(WebKitUserContentManager* manager) const;
    nlohmann::json answer(const nlohmann::json& body);
    nlohmann::json snapshot(const nlohmann::json& body) const;
    nlohmann::json command(const nlohmann::json& body);
    void load();
    void stopLoadTimer();

    Published<WebKitWebView*, LocalScorekeeper> web_{nullptr};
    Published<std::optional<std::string>, LocalScorekeeper> issue_;
    LocalScoringStore* store_ = nullptr;
    std::optional<Uuid> gameID_;
    std::optional<std::filesystem::path> resourceRoot_;
    const Saved onSaved_;
    ScorekeeperDocumentSeal seal_{handlerName};
    guint loadTimer_ = 0;
};

}  // namespace quelvo
