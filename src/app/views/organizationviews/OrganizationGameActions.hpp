#pragma once

#include <gtkmm.h>

#include <functional>

#include "model/OrganizationAccessContent.hpp"

namespace quelvo {

// Under the selected game: the team note, the matchup and, when the game can be opened, its
// broadcast, preparation and scoring-test buttons.
class OrganizationGameActions : public Gtk::Box {
  public:
    struct Actions {
        // Unset, the block ends after the matchup.
        std::function<void()> open;
        std::function<void()> updateApproval;
        std::function<void()> openSetupPage;
        // Set, the name field the approval update is asked with goes above its button.
        Gtk::Widget* nameField = nullptr;
    };

    OrganizationGameActions(const QuelvoOrganizationModel& model,
                            const QuelvoOrganizationScope& scope,
                            const QuelvoOrganizationGame& game, const InfoDictionary& info,
                            const Actions& actions);

  private:
    void addBroadcast(const QuelvoOrganizationModel& model, const Actions& actions,
                      bool needsApprovalUpdate);
    void addPreparation(const QuelvoOrganizationGame& game, const Actions& actions);
};

}  // namespace quelvo
