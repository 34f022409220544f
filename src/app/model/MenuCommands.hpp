#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sigc++/sigc++.h>

#include "model/BroadcastActions.hpp"
#include "model/BroadcastMenuContents.hpp"
#include "model/UpdaterCommands.hpp"

namespace quelvo {

class QuelvoModel;
class YouTubeLifecycle;

// The commands of the application's menu bar.
enum class MenuCommand {
    about,
    checkForUpdates,
    installUpdate,
    settings,
    help,
    firstRun,
    reportProblem,
    // A line of text, never chosen: what became of the last problem report.
    problemReportStatus,
    saveDiagnostics,
    toggleScorekeeper,
    showRecordings
};

struct MenuItemState {
    std::string title;
    bool shown = true;
    bool enabled = true;

    bool operator==(const MenuItemState&) const = default;
};

// The rules of every menu item over the model: its title, whether it shows, whether it may be
// chosen, and what choosing it does. The menu bar only displays them.
class MenuCommands {
  public:
    // `scorekeeperShown` is the main window's own; without an updater its items stay disabled;
    // without YouTube event control there is no approval to obtain.
    MenuCommands(QuelvoModel& model, const Published<bool>& scorekeeperShown,
                 UpdaterCommands* updater = nullptr, YouTubeLifecycle* youtube = nullptr);

    MenuItemState state(MenuCommand command) const;
    // Accelerators fire with no menu open, so the rules are checked again here; answers
    // whether the command was carried out.
    bool perform(MenuCommand command);
    // The "Broadcast" submenu, whose items name the main window's broadcast actions.
    std::vector<BroadcastMenuItem> broadcastItems() const;
    // Calls `changed` after every change of a value the rules read.
    std::vector<sigc::connection> watch(const std::function<void()>& changed) const;

  private:
    UpdaterState updaterState() const;

    QuelvoModel& model_;
    const Published<bool>& scorekeeperShown_;
    BroadcastActions broadcast_;
    UpdaterCommands* updater_;
};

}  // namespace quelvo
