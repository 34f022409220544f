#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <sigc++/connection.h>

#include "base/LinuxPlaces.hpp"
#include "base/Uuid.hpp"
#include "games/GameSession.hpp"
#include "model/Published.hpp"
#include "model/QuelvoOrganizationModel.hpp"
#include "model/ScorekeeperBrowsing.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "organization/QuelvoOrganizationScoringBroker.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "relay/QuelvoDevicePairingClient.hpp"
#include "relay/QuelvoDevicePairingModel.hpp"
#include "relay/RelayCredentialStorage.hpp"
#include "scoring/QuelvoScoringScope.hpp"
#include "scoring/QuelvoScoringSessionBroker.hpp"
#include "scoring/QuelvoScoringSessionClient.hpp"

namespace quelvo {

// Decides whether this computer may keep score for the loaded game and which broker serves the
// scorekeeper page: through its own approval for a scoring scope (the default), or through an
// organization's approval when "QuelvoOrganizationConnectionsEnabled" is true. It alone gives
// the browser a broker, and only once access is confirmed. Lives on the main executor; every
// result that arrives after a wait is checked against the current model, state and game.
class QuelvoScoringCoordinator {
  public:
    using PairingClients =
        std::function<std::unique_ptr<QuelvoDevicePairingClient>(const Url& server)>;
    using ScoringClients =
        std::function<std::unique_ptr<QuelvoScoringSessionClient>(const Url& server)>;
    using OrganizationClients =
        std::function<QuelvoOrganizationClient(const QuelvoOrganizationScope& scope)>;
    using OpenPage = std::function<void(ScorekeeperBrowsing& browser)>;

    // The factories may throw; what they build must outlive nothing but the coordinator's use.
    struct Dependencies {
        // Where the device approvals are kept, and the organization approvals.
        const RelayCredentialStorage* storage = nullptr;
        const RelayCredentialStorage* organizationStorage = nullptr;
        PairingClients pairingClient;
        ScoringClients scoringClient;
        OrganizationClients organizationClient;
        const WallClock* now = nullptr;
        Executor* main = nullptr;
        // None opens the browser's own page.
        OpenPage openPage;
    };

    static constexpr const char* unavailableText =
        "Scorekeeping configuration is unavailable in this build.";
    static constexpr const char* noGameText = "Load a Zorvanta game to keep score here.";
    static constexpr const char* notEnabledText =
        "Device scoring is not enabled for this school or team yet. Use Zorvanta Live in your "
        "browser.";
    static constexpr const char* checkingAccessText = "Checking scorekeeping access\u2026";
    static constexpr const char* checkingGameText = "Checking access to this game\u2026";
    static inline const std::string notIncludedText =
        "Scorekeeping is not included in " + linuxPlaces::thisComputer +
        "\u2019s approval. Contact your administrator.";
    static constexpr const char* notConfirmedText =
        "Scorekeeping access to this game could not be confirmed. Refresh to retry, or ask your "
        "administrator. Your organization approval is unchanged.";

    // The HTTPS clients of the scope's server, with approvals in `storage`.
    static Dependencies standardDependencies(HttpsTransport& transport, Executor& main,
                                             const RelayCredentialStorage& storage,
                                             const WallClock& now);

    // The host the scorekeeper page may come from: the private preview host, else the
    // rehearsal's page host, else the live scorekeeper's.
    static std::string trustedHost(const InfoDictionary& info);

    // `browser` and everything `dependencies` points at outlive the coordinator.
    QuelvoScoringCoordinator(const InfoDictionary& info, ScorekeeperBrowsing& browser,
                             Dependencies dependencies);
    ~QuelvoScoringCoordinator();
    QuelvoScoringCoordinator(const QuelvoScoringCoordinator&) = delete;
    QuelvoScoringCoordinator& operator=(const QuelvoScoringCoordinator&) = delete;

    ScorekeeperBrowsing& browser() const { return *browser_; }
    const std::optional<QuelvoScoringRehearsal>& rehearsal() const { return rehearsal_; }
    const Published<std::shared_ptr<QuelvoDevicePairingModel>>& approval() const {
        return approval_;
    }
    const Published<std::optional<QuelvoScoringScope>>& scope() const { return scope_; }
    const Published<std::shared_ptr<QuelvoOrganizationModel>>& organizationApproval() const {
        return organizationApproval_;
    }
    const Published<std::optional<QuelvoOrganizationScope>>& organizationScope() const {
        return organizationScope_;
    }
    const Published<bool>& ready() const { return ready_; }
    // The approval sheet is asked for: the page was wanted while access is missing or lost.
    const Published<bool>& showApproval() const { return showApproval_; }
    // Asks for the approval sheet while access is not confirmed.
    void requestApprovalUnlessReady() {
        if (!ready_.get()) showApproval_.assign(true);
    }
    // The approval sheet closed; the request is answered.
    void approvalClosed() {
        if (showApproval_.get()) showApproval_.assign(false);
    }
    const Published<std::optional<std::string>>& message() const { return message_; }
    bool usesOrganizationConnection() const { return usesOrganizationConnection_; }
    bool configurationValid() const { return configurationValid_; }

    // The loaded game, whenever its identifier changes, or none.
    void select(const std::optional<GameSession>& session);
    // The operator asks for the scorekeeper: it opens now or as soon as access is confirmed.
    void open(const std::optional<GameSession>& session);
    // A rehearsal in place of the loaded game: the one given, else the configured one.
    void openRehearsal(std::optional<QuelvoScoringRehearsal> rehearsal);

  private:
    struct DeviceConnection {
        std::shared_ptr<QuelvoDevicePairingModel> model;
        std::shared_ptr<QuelvoScoringSessionBroker> broker;
    };
    struct OrganizationConnection {
        std::shared_ptr<QuelvoOrganizationModel> model;
        std::shared_ptr<QuelvoOrganizationScoringBroker> broker;
    };

    DeviceConnection makeConnection(const QuelvoScoringScope& scope) const;
    OrganizationConnection makeOrganizationConnection(const QuelvoOrganizationScope& scope) const;
    void handOver(std::shared_ptr<QuelvoScoringBroker> broker);
    void openWhenWanted();
    void selectOrganization(const std::optional<GameSession>& session);
    void selectOrganization(const std::optional<QuelvoOrganizationScope>& scope,
                            const std::optional<Uuid>& gameID);
    void observe(const std::shared_ptr<QuelvoDevicePairingModel>& model);
    void observe(const std::shared_ptr<QuelvoOrganizationModel>& model);
    void apply(const QuelvoDevicePairingModel::State& state);
    // Access went while the operator wanted the page: the approval sheet is asked for.
    void accessLost(bool wasReady);
    Task<void> applyOrganization(std::shared_ptr<QuelvoOrganizationModel> model,
                                 QuelvoOrganizationModel::State state);
    void dropSubscription();
    void cancelOrganizationRestore();

    ScorekeeperBrowsing* browser_;
    std::optional<QuelvoScoringRehearsal> rehearsal_;
    Published<std::shared_ptr<QuelvoDevicePairingModel>, QuelvoScoringCoordinator> approval_;
    Published<std::optional<QuelvoScoringScope>, QuelvoScoringCoordinator> scope_;
    Published<std::shared_ptr<QuelvoOrganizationModel>, QuelvoScoringCoordinator>
        organizationApproval_;
    Published<std::optional<QuelvoOrganizationScope>, QuelvoScoringCoordinator> organizationScope_;
    Published<bool, QuelvoScoringCoordinator> ready_{false};
    Published<bool, QuelvoScoringCoordinator> showApproval_{false};
    Published<std::optional<std::string>, QuelvoScoringCoordinator> message_;
    std::vector<QuelvoScoringScope> scopes_;
    bool configurationValid_ = true;
    bool usesOrganizationConnection_ = false;
    std::vector<QuelvoOrganizationScope> organizationScopes_;
    Dependencies deps_;
    std::shared_ptr<QuelvoScoringSessionBroker> broker_;
    sigc::connection subscription_;
    bool wantsOpen_ = false;
    std::shared_ptr<QuelvoOrganizationScoringBroker> organizationBroker_;
    std::optional<std::stop_source> organizationRestore_;
    Uuid organizationGeneration_ = Uuid::random();
    std::shared_ptr<QuelvoScoringCoordinator*> alive_;
};

}  // namespace quelvo
