#pragma once

#include <gtkmm.h>

#include <map>
#include <vector>

#include "model/BroadcastActions.hpp"

namespace quelvo {

// The broadcast actions as actions of the main window (`win.start-sending`, …), installed once:
// a button, a menu item and a shortcut that name one reach the same step. Each is enabled as the
// actions' table says after every change its rules read, and carried out through the table.
class BroadcastWindowActions {
  public:
    // Adds the actions to `window`, the main window or a test's stand-in for it, until this goes.
    BroadcastWindowActions(Gio::ActionMap& window, BroadcastActions& actions);
    ~BroadcastWindowActions();
    BroadcastWindowActions(const BroadcastWindowActions&) = delete;
    BroadcastWindowActions& operator=(const BroadcastWindowActions&) = delete;

    // "win.start-sending" for `startSending`: what a control names.
    static Glib::ustring detailedName(BroadcastAction action);

  private:
    void refresh();

    Gio::ActionMap& window_;
    BroadcastActions& actions_;
    std::map<BroadcastAction, Glib::RefPtr<Gio::SimpleAction>> installed_;
    std::vector<sigc::connection> watching_;
};

}  // namespace quelvo
