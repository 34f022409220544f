#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "platform/Executor.hpp"
#include "scoring/QuelvoScoringBroker.hpp"

namespace quelvo {

// What the bridge sees of the web view that shows the scorekeeper page.
class ScorekeeperPageView {
  public:
    virtual ~ScorekeeperPageView() = default;
    virtual std::optional<Url> currentURL() const = 0;
};

// One message posted to the scoring handler. The web view does not say which frame sent it:
// `fromTopDocument` is true only when it carried the seal of the view's current top document.
struct ScorekeeperMessage {
    const ScorekeeperPageView* view = nullptr;
    bool fromTopDocument = false;
    nlohmann::json body;
};

// Exactly one of the two: the value the page's promise resolves with, or the text it is
// rejected with.
struct ScorekeeperAnswer {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
};
using ScorekeeperReply = std::function<void(ScorekeeperAnswer)>;

// The one channel between the scorekeeper page of the loaded game and its scoring broker:
// "queue-status", "connect", "snapshot" and "command". Every message is answered once. A
// message is checked against the page on arrival, when its task starts and when the broker has
// answered; the broker's own error never reaches the page. Lives on the main executor.
class QuelvoScorekeeperMessageBridge
    : public std::enable_shared_from_this<QuelvoScorekeeperMessageBridge> {
  public:
    static constexpr const char* refusedText = "Scoring is available only for the loaded game.";
    static constexpr const char* queueUnavailableText = "Queue observation unavailable.";
    static constexpr const char* closedText = "Scorekeeper closed.";
    static constexpr const char* notConfirmedText =
        "Scoring not confirmed. Check the current score and reconnect Quelvo before retrying.";

    // `main` runs the tasks and its clock gives the uptime of queue reports.
    static std::shared_ptr<QuelvoScorekeeperMessageBridge> make(
        std::shared_ptr<QuelvoScoringBroker> broker, Uuid gameID, std::string trustedHost,
        Executor& main);

    void setWebView(std::weak_ptr<const ScorekeeperPageView> view) { webView_ = std::move(view); }
    void setQueueHealth(std::shared_ptr<ScoreQueueHealth> health) {
        queueHealth_ = std::move(health);
    }
    bool queueConnected() const { return queueConnected_; }

    void receive(ScorekeeperMessage message, ScorekeeperReply reply);

  private:
    struct Pending;

    QuelvoScorekeeperMessageBridge(std::shared_ptr<QuelvoScoringBroker> broker, Uuid gameID,
                                   std::string trustedHost, Executor& main);

    bool pageAllows(const ScorekeeperPageView* view, bool fromTopDocument) const;
    std::optional<Uuid> documentID() const;
    void disconnectQueue();
    bool answerQueueStatus(const nlohmann::json& body);
    void start(std::shared_ptr<Pending> pending);
    Task<std::string> run(std::shared_ptr<Pending> pending);
    void finish(const std::shared_ptr<Pending>& pending, Outcome<std::string> outcome);
    bool pageUnchanged(const Pending& pending) const;

    std::weak_ptr<const ScorekeeperPageView> webView_;
    bool queueConnected_ = false;
    std::shared_ptr<ScoreQueueHealth> queueHealth_;
    std::shared_ptr<QuelvoScoringBroker> broker_;
    Uuid gameID_;
    std::string trustedHost_;
    Executor* main_;
};

}  // namespace quelvo
