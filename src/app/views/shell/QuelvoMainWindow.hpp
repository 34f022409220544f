#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/OrganizationSetup.hpp"
#include "model/QuelvoModel.hpp"
#include "model/presentation/ProgramFeeds.hpp"
#include "platform/Clock.hpp"
#include "views/scorekeeper/ScorekeeperHosting.hpp"
#include "views/workspace/BroadcastWindowActions.hpp"
#include "views/workspace/QuelvoWorkspace.hpp"
#include "views/workspace/WorkspaceSheets.hpp"

namespace quelvo {

// The main window "Zorvanta Quelvo — Local Broadcast". Its title bar is hidden: the window's
// content is the workspace, whose header is the window's one bar, with the application's menus
// and the window buttons. It holds an empty themed area until the model exists, then the
// operator's workspace.
class QuelvoMainWindow final : public Gtk::ApplicationWindow {
  public:
    static constexpr const char* title = "Zorvanta Quelvo — Local Broadcast";
    // The smallest window fits a 1366x768 laptop screen under GNOME's top bar: the workspace's
    // 1120 x 740 minimum gives up 4 points of height, which its scrolled rows absorb.
    static constexpr int minimumWidth = 1120;
    static constexpr int minimumHeight = 736;

    QuelvoMainWindow();

    // Emitted each time the window's content is shown.
    sigc::signal<void()>& contentShown() { return contentShown_; }
    // Says, instead of the workspace, that the recording is being finished before quitting.
    void showFinishing();
    // Lays out the workspace over the model, with its sheets and confirmations, once, and
    // installs the broadcast actions its controls and the menus name as the window's own.
    // Without `organizations` the new broadcast's organization page shows no setup view.
    // `scoring` and `localScorekeeper` outlive the window's content.
    void showWorkspace(QuelvoModel& model, ScorekeeperCoordination& scoring,
                       LocalScorekeeper& localScorekeeper, YouTubeLifecycle* youtube,
                       ProgramFeeds feeds, ReplayPlayerView::Playback replays,
                       const std::vector<std::filesystem::path>& logoCandidates,
                       std::optional<WorkspaceSheets::CameraPairing> cameras = std::nullopt,
                       std::function<void()> manageAccess = nullptr,
                       const OrganizationConnections* organizations = nullptr);
    // What the scorekeeper host calls of the model, bound in one place for the window and the
    // tests that host the scorekeeper themselves.
    static ScorekeeperHosting::Operations scorekeeperOperations(QuelvoModel& model,
                                                                WorkspaceViewState& view,
                                                                ScorekeeperCoordination& scoring);
    QuelvoWorkspace* workspace() { return operatorWorkspace_.get(); }
    WorkspaceSheets* sheets() { return sheets_.get(); }

    // The application's menus in the window's bar; empty before the workspace shows.
    const Gtk::PopoverMenuBar* menus() const { return menus_.get(); }

  private:
    void fitMinimumHeight();

    // Stands in for a title bar, so that the desktop draws none: the workspace's header is it.
    Gtk::Box titlebar_;
    std::unique_ptr<Gtk::PopoverMenuBar> menus_;
    Gtk::Box workspace_{Gtk::Orientation::VERTICAL};
    Gtk::Label finishing_;
    SystemWallClock clock_;
    std::unique_ptr<ScorekeeperHosting> scorekeeper_;
    std::unique_ptr<QuelvoWorkspace> operatorWorkspace_;
    // Gone before the workspace whose actions they carry out.
    std::unique_ptr<BroadcastWindowActions> broadcastActions_;
    std::unique_ptr<WorkspaceSheets> sheets_;
    sigc::signal<void()> contentShown_;
};

}  // namespace quelvo
