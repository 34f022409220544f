#include "views/sheets/BroadcastDialogs.hpp"

#include "model/OutputControl.hpp"
#include "views/components/ConfirmationDialog.hpp"

namespace quelvo {

using Kind = BroadcastConfirmation::Kind;

BroadcastDialogs::BroadcastDialogs(QuelvoModel& model, YouTubeLifecycle* youtube,
                                   WorkspaceViewState& view, SheetPresenter& presenter)
    : model_(model), youtube_(youtube), presenter_(presenter) {
    add(view.confirmGoLive, Kind::goLive, [this] { model_.output().goLive(); });
    add(view.confirmYouTubeStart, Kind::startYouTube, [this] {
        if (youtube_) youtube_->transitionYouTube(true);
    });
    add(view.confirmYouTubeEnd, Kind::endYouTube, [this] {
        if (youtube_) youtube_->transitionYouTube(false);
    });
    add(view.confirmStopOutput, Kind::stopOutput, [this] { model_.output().stopPublishing(); });
    add(view.confirmCancelBroadcast, Kind::cancelBroadcast, [this] { model_.cancelBroadcast(); });
}

void BroadcastDialogs::add(Published<bool, Unowned>& flag, Kind kind,
                           std::function<void()> confirmed) {
    presenter_.add(flag,
                   ConfirmationDialog::opener(
                       [this, kind] { return BroadcastConfirmation::of(kind, model_, youtube_); },
                       std::move(confirmed)));
}

}  // namespace quelvo
