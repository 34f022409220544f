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
#include "views/workspace/QuelvoWorkspace.hpp"
#include "views/workspace/WorkspaceSheets.hpp"

namespace quelvo {

// The main window "Zorvanta Quelvo — Local Broadcast", its title bar hidden behind an untitled
// header bar that keeps moving and resizing. It holds an empty themed area until the model
// exists, then the operator's workspace.
class QuelvoMainWindow final : public Gtk::ApplicationWindow {
  public:
    static constexpr const char* title = "Zorvanta Quelvo — Local Broadcast";

    QuelvoMainWindow();

    // Emitted each time the window's content is shown.
    sigc::signal<void()>& contentShown() { return contentShown_; }
    // Says, instead of the workspace, that the recording is being finished before quitting.
    void showFinishing();
    // Lays out the workspace over the model, with its sheets and confirmations, once.
    // Without `organizations` the new broadcast's organization page shows no setup view.
    // `scoring` outlives the window's content.
    void showWorkspace(QuelvoModel& model, ScorekeeperCoordination& scoring,
                       YouTubeLifecycle* youtube, ProgramFeeds feeds,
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

  private:
    Gtk::HeaderBar header_;
    Gtk::Box workspace_{Gtk::Orientation::VERTICAL};
    Gtk::Label finishing_;
    SystemWallClock clock_;
    std::unique_ptr<ScorekeeperHosting> scorekeeper_;
    std::unique_ptr<QuelvoWorkspace> operatorWorkspace_;
    std::unique_ptr<WorkspaceSheets> sheets_;
    sigc::signal<void()> contentShown_;
};

}  // namespace quelvo
