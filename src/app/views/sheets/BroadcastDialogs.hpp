#pragma once

#include "model/QuelvoModel.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/BroadcastConfirmation.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/SheetPresenter.hpp"

namespace quelvo {

// The five confirmations of putting the program on air, taking it off and ending an event.
class BroadcastDialogs {
  public:
    BroadcastDialogs(QuelvoModel& model, YouTubeLifecycle* youtube, WorkspaceViewState& view,
                     SheetPresenter& presenter);
    BroadcastDialogs(const BroadcastDialogs&) = delete;
    BroadcastDialogs& operator=(const BroadcastDialogs&) = delete;

  private:
    void add(Published<bool, Unowned>& flag, BroadcastConfirmation::Kind kind,
             std::function<void()> confirmed);

    QuelvoModel& model_;
    YouTubeLifecycle* youtube_;
    SheetPresenter& presenter_;
};

}  // namespace quelvo
