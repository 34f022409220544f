#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <sigc++/sigc++.h>

#include "base/LinuxPlaces.hpp"
#include "model/QuelvoOrganizationDirectory.hpp"
#include "model/QuelvoOrganizationModel.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// What an organization connection is made with: the service's transport, the secret store of
// organization approvals, the remembered choice's settings and the model's clock and sleep.
struct OrganizationConnections {
    Executor& main;
    QuelvoOrganizationTransport transport;
    const RelayCredentialStorage& storage;
    DefaultsStore& defaults;
    const WallClock& clock;
    // Unset, the model's own sleep on the main executor.
    QuelvoOrganizationModel::Sleep sleep = {};
    // The name approval requests start with; empty, the access view's fallback.
    std::string computerName;
};

// The organization page's choice of school or team and the one approval model of the chosen
// one: a new model is made and its saved approval restored whenever the choice changes, and the
// previous one is suspended first, so that at most one is active. Lives on the main executor.
class OrganizationSetup {
  public:
    static constexpr const char* unusableServerText =
        "This organization connection is not configured. Use a game code instead.";

    // `connections` must outlive the setup.
    OrganizationSetup(std::vector<QuelvoOrganizationScope> scopes,
                      const OrganizationConnections& connections);
    ~OrganizationSetup();
    OrganizationSetup(const OrganizationSetup&) = delete;
    OrganizationSetup& operator=(const OrganizationSetup&) = delete;

    // After every change of what the page shows.
    sigc::signal<void()> changed;

    const QuelvoOrganizationDirectory& directory() const { return directory_; }
    const std::shared_ptr<QuelvoOrganizationModel>& connection() const { return connection_; }
    const std::optional<std::string>& connectionScopeID() const { return connectionScopeID_; }
    const std::optional<std::string>& issue() const { return issue_; }
    // The model to show under the selected scope; none while it belongs to another scope.
    std::shared_ptr<QuelvoOrganizationModel> shownConnection() const;

    // "school" when the first scope is a school's, else "team".
    std::string noun() const;
    std::string heading() const { return "Connected " + noun() + "s"; }
    std::string noneConnectedText() const {
        return "No " + noun() + "s connected on " + linuxPlaces::thisComputer + " yet.";
    }
    std::string addTitle() const { return "Add " + noun(); }
    std::string menuTitle() const { return "Choose " + noun() + "\u2026"; }
    std::string lockedText() const {
        return "Finish sending and saving before switching " + noun() + "s.";
    }
    static inline const std::string administratorNote =
        "An administrator can approve " + linuxPlaces::thisComputer +
        " from any device. Approval stays saved here.";

    // The operator's choice; nothing happens for the scope already chosen, or when `locked`.
    void select(const QuelvoOrganizationScope& scope, bool locked);
    // The page is shown: builds and restores the chosen scope's model.
    void appear();
    // The page went away: stops the model's pending work, keeps the model.
    void disappear();

  private:
    void selectionChanged();
    void runSelection();
    void retire();
    void watch(QuelvoOrganizationModel& model);

    const OrganizationConnections& connections_;
    QuelvoOrganizationDirectory directory_;
    std::shared_ptr<QuelvoOrganizationModel> connection_;
    std::optional<std::string> connectionScopeID_;
    std::optional<std::string> issue_;
    // The selection the last run was for.
    std::optional<std::string> ranFor_;
    bool shown_ = false;
    std::stop_source run_;
    sigc::connection savedApproval_;
    sigc::connection selection_;
};

}  // namespace quelvo
