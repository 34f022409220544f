#pragma once

#include <functional>

#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/BroadcastConfirmation.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/SheetPresenter.hpp"

namespace quelvo {

class OutputControl;

// The five confirmations of putting the program on air, taking it off and ending an event.
class BroadcastDialogs {
  public:
    // The model's own operations the dialogs call; the composer binds them.
    struct Operations {
        // The words of a confirmation, from the model as it stands when it is presented.
        std::function<BroadcastConfirmation(BroadcastConfirmation::Kind)> words;
        std::function<void()> cancelBroadcast;
    };

    BroadcastDialogs(OutputControl& output, Operations operations, YouTubeLifecycle* youtube,
                     WorkspaceViewState& view, SheetPresenter& presenter);
    BroadcastDialogs(const BroadcastDialogs&) = delete;
    BroadcastDialogs& operator=(const BroadcastDialogs&) = delete;

  private:
    void add(Published<bool, Unowned>& flag, BroadcastConfirmation::Kind kind,
             std::function<void()> confirmed);

    OutputControl& output_;
    Operations operations_;
    YouTubeLifecycle* youtube_;
    SheetPresenter& presenter_;
};

}  // namespace quelvo
