#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationScope.hpp"

namespace quelvo {

// What the organization setup view is built with: the scopes of one kind, whether switching
// organizations is refused now, and what opening a game or the rehearsal does.
struct OrganizationSetupRequest {
    std::vector<QuelvoOrganizationScope> scopes;
    std::function<bool()> switchingLocked;
    // Emitted whenever `switchingLocked` may have changed.
    sigc::signal<void()>* lockChanged = nullptr;
    std::function<void(const QuelvoOrganizationScope&, const QuelvoOrganizationGame&)> openGame;
    std::function<void()> openRehearsal;
};
// Builds the setup view the new-broadcast sheet's organization page shows; the composer that
// knows the organization views hands it in.
using OrganizationSetupFactory =
    std::function<std::unique_ptr<Gtk::Widget>(OrganizationSetupRequest)>;

}  // namespace quelvo
