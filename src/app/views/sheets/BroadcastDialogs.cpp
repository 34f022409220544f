#include "views/sheets/BroadcastDialogs.hpp"

#include "model/BroadcastState.hpp"
#include "model/OutputControl.hpp"
#include "model/RecordingList.hpp"
#include "views/components/ConfirmationDialog.hpp"

namespace quelvo {

using Kind = BroadcastConfirmation::Kind;

BroadcastDialogs::BroadcastDialogs(QuelvoModel& model, YouTubeLifecycle* youtube,
                                   WorkspaceViewState& view, SheetPresenter& presenter)
    : model_(model), youtube_(youtube), view_(view), presenter_(presenter) {
    add(view.confirmGoLive, Kind::goLive, [this] { model_.output().goLive(); });
    add(view.confirmYouTubeStart, Kind::startYouTube, [this] {
        if (youtube_) youtube_->transitionYouTube(true);
    });
    add(view.confirmYouTubeEnd, Kind::endYouTube, [this] {
        if (youtube_) youtube_->transitionYouTube(false);
    });
    add(view.confirmStopOutput, Kind::stopOutput, [this] { model_.output().stopPublishing(); });
    add(view.confirmCancelBroadcast, Kind::cancelBroadcast, [this] { model_.cancelBroadcast(); });
    menuRequests_ =
        model.broadcast().broadcastMenuRequest.changed().connect([this] { takeMenuRequest(); });
    takeMenuRequest();
}

BroadcastDialogs::~BroadcastDialogs() {
    menuRequests_.disconnect();
}

void BroadcastDialogs::add(Published<bool, Unowned>& flag, Kind kind,
                           std::function<void()> confirmed) {
    presenter_.add(flag,
                   ConfirmationDialog::opener(
                       [this, kind] { return BroadcastConfirmation::of(kind, model_, youtube_); },
                       std::move(confirmed)));
}

// The request is taken back first, so that the same request posted again is seen again.
void BroadcastDialogs::takeMenuRequest() {
    auto& posted = model_.broadcast().broadcastMenuRequest;
    const std::optional<BroadcastMenuRequest> request = posted.get();
    if (!request) return;
    posted.assign(std::nullopt);
    switch (*request) {
        case BroadcastMenuRequest::reviewFiles:
            model_.recordings().refreshRecordings();
            view_.showFiles.assign(true);
            return;
        case BroadcastMenuRequest::stopSending:
            view_.confirmStopOutput.assign(true);
            return;
        case BroadcastMenuRequest::resumeSending:
            view_.confirmGoLive.assign(true);
            return;
        case BroadcastMenuRequest::cancel:
            view_.confirmCancelBroadcast.assign(true);
            return;
        case BroadcastMenuRequest::endYouTube:
            view_.confirmYouTubeEnd.assign(true);
            return;
    }
}

}  // namespace quelvo
