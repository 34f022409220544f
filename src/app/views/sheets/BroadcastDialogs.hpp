#pragma once

#include "model/QuelvoModel.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/BroadcastConfirmation.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/SheetPresenter.hpp"

namespace quelvo {

// The five confirmations of putting the program on air, taking it off and ending an event, and
// the Broadcast menu's requests, each taken at once and carried out by opening its sheet or
// confirmation.
class BroadcastDialogs {
  public:
    BroadcastDialogs(QuelvoModel& model, YouTubeLifecycle* youtube, WorkspaceViewState& view,
                     SheetPresenter& presenter);
    ~BroadcastDialogs();
    BroadcastDialogs(const BroadcastDialogs&) = delete;
    BroadcastDialogs& operator=(const BroadcastDialogs&) = delete;

  private:
    void add(Published<bool, Unowned>& flag, BroadcastConfirmation::Kind kind,
             std::function<void()> confirmed);
    void takeMenuRequest();

    QuelvoModel& model_;
    YouTubeLifecycle* youtube_;
    WorkspaceViewState& view_;
    SheetPresenter& presenter_;
    sigc::connection menuRequests_;
};

}  // namespace quelvo
