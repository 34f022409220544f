#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>

#include "model/QuelvoModel.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/SheetPresenter.hpp"
#include "views/sheets/BroadcastDialogs.hpp"
#include "views/sheets/FirstRunView.hpp"
#include "views/sheets/NearbyCamerasView.hpp"

namespace quelvo {

// The main window's secondary screens over the workspace, one at a time: recording storage,
// first run, broadcast settings, laptop approval, the manual ending, "Start a new broadcast?",
// the new broadcast, nearby cameras, the readiness confirmation and the game files; and over
// them the broadcast confirmations. The screens of other parts of the window open as empty
// sheets until their views exist.
class WorkspaceSheets {
  public:
    // What the nearby cameras sheet searches the local network with and pairs a phone through,
    // made anew for each presentation.
    struct CameraPairing {
        std::function<std::unique_ptr<NearbyCameras>()> search;
        std::function<std::unique_ptr<NearbyCameraPairing>()> pairing;
    };

    // `parent` is the main window, once there is one; without `youtube` the YouTube actions do
    // nothing; `manageAccess` opens the window that manages this computer's approvals.
    WorkspaceSheets(QuelvoModel& model, YouTubeLifecycle* youtube, WorkspaceViewState& view,
                    std::function<Gtk::Window*()> parent, FirstRunView::InstallTest installed,
                    SheetPresenter::Open newBroadcast = nullptr,
                    std::optional<CameraPairing> cameras = std::nullopt,
                    std::function<void()> manageAccess = nullptr);

    SheetPresenter& presenter() { return presenter_; }

  private:
    void addSheets();
    SheetPresenter::Open nearbyCamerasSheet();
    SheetPresenter::Open laptopApprovalSheet();
    void startNextBroadcast();

    QuelvoModel& model_;
    YouTubeLifecycle* youtube_;
    WorkspaceViewState& view_;
    FirstRunView::InstallTest installed_;
    // The new-broadcast sheet lives above this library; without it that sheet stays empty.
    SheetPresenter::Open newBroadcast_;
    // Without them the nearby cameras sheet stays empty.
    std::optional<CameraPairing> cameras_;
    // Opens the window that manages this computer's approvals; the settings sheet's access
    // item is hidden without it.
    std::function<void()> manageAccess_;
    SheetPresenter presenter_;
    BroadcastDialogs dialogs_;
};

}  // namespace quelvo
