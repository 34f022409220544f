/*
 * Ties five flags of the workspace view state to confirmation dialogs. Each flag is registered
 * with the presenter together with a source for the dialog's words and the action to run once the
 * user confirms. The actions go to the output, to the YouTube lifecycle or to the bound
 * operations.
 */
#include "views/sheets/BroadcastDialogs.hpp"

#include "model/OutputControl.hpp"
#include "views/components/ConfirmationDialog.hpp"

namespace quelvo {

using Kind = BroadcastConfirmation::Kind;

BroadcastDialogs::BroadcastDialogs(OutputControl& output, Operations operations,
                                   YouTubeLifecycle* youtube, WorkspaceViewState& view,
                                   SheetPresenter& presenter)
    : output_(output),
      operations_(std::move(operations)),
      youtube_(youtube),
      presenter_(presenter) {
    add(view.confirmGoLive, Kind::goLive, [this] { output_.goLive(); });
    add(view.confirmYouTubeStart, Kind::startYouTube, [this] {
        // Without a lifecycle the confirmation does nothing. True starts the event and false,
        // below, ends it.
        if (youtube_) youtube_->transitionYouTube(true);
    });
    add(view.confirmYouTubeEnd, Kind::endYouTube, [this] {
        if (youtube_) youtube_->transitionYouTube(false);
    });
    add(view.confirmStopOutput, Kind::stopOutput, [this] { output_.stopPublishing(); });
    add(view.confirmCancelBroadcast, Kind::cancelBroadcast,
        [this] { operations_.cancelBroadcast(); });
}

void BroadcastDialogs::add(Published<bool, Unowned>& flag, Kind kind,
                           std::function<void()> confirmed) {
    // The words are fetched through a callback, not now, so they match the model when the dialog
    // opens. The callback captures this object, which must live as long as the presenter can use
    // it.
    presenter_.add(flag,
                   ConfirmationDialog::opener([this, kind] { return operations_.words(kind); },
                                              std::move(confirmed)));
}

}  // namespace quelvo
