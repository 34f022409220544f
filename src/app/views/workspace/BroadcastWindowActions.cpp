/*
 * Creates one `Gio::SimpleAction` per broadcast action, adds it to the window and keeps a
 * reference for later enabling. Activation goes straight to `perform`, while watched changes run
 * `refresh`.
 */
#include "views/workspace/BroadcastWindowActions.hpp"

#include <string>

namespace quelvo {

BroadcastWindowActions::BroadcastWindowActions(Gio::ActionMap& window, BroadcastActions& actions)
    : window_(window), actions_(actions) {
    for (BroadcastAction action : BroadcastActions::all()) {
        auto installed = Gio::SimpleAction::create(BroadcastActions::nameOf(action));
        installed->signal_activate().connect(
            [this, action](const Glib::VariantBase&) { actions_.perform(action); });
        window.add_action(installed);
        installed_[action] = installed;
    }
    watching_ = actions_.watch([this] { refresh(); });
    // A new simple action starts enabled, so the rules are applied at once.
    refresh();
}

BroadcastWindowActions::~BroadcastWindowActions() {
    // The watchers and the installed actions both capture `this`. The window holds its own
    // references to the actions, so they must be removed from it as well.
    for (sigc::connection& connection : watching_) connection.disconnect();
    for (BroadcastAction action : BroadcastActions::all()) {
        window_.remove_action(BroadcastActions::nameOf(action));
    }
}

Glib::ustring BroadcastWindowActions::detailedName(BroadcastAction action) {
    return std::string("win.") + BroadcastActions::nameOf(action);
}

// One reading of the model for every action, so that all of them follow the same moment.
void BroadcastWindowActions::refresh() {
    const BroadcastSituation s = actions_.situation();
    for (auto& [action, installed] : installed_) {
        installed->set_enabled(BroadcastActions::enabledOf(action, s));
    }
}

}  // namespace quelvo
