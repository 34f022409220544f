/*
 * Registers the secondary screens with one presenter, each as a view-state flag paired with a
 * function that builds its sheet. Setting a flag is how one screen asks for another, as the
 * settings sheet does for storage. The builders read the model when they run, not when they are
 * registered, so a sheet is made from the state of that moment. They hold `this`, so the object
 * has to stay at its address while the presenter can call them.
 */
#include "views/workspace/WorkspaceSheets.hpp"

#include "model/BroadcastCancel.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/DesktopOpening.hpp"
#include "model/InputSettings.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/RecordingStorageState.hpp"
#include "views/components/ConfirmationDialog.hpp"
#include "views/components/ModalSheet.hpp"
#include "views/sheets/BroadcastSettingsView.hpp"
#include "views/sheets/GameFilesSheet.hpp"
#include "views/sheets/ManualBroadcastEndSheet.hpp"
#include "views/sheets/ReadinessConfirmationSheet.hpp"
#include "views/sheets/YouTubeLaptopApprovalView.hpp"
#include "views/storage/QuelvoStorageView.hpp"

namespace quelvo {

namespace {

// A sheet whose view is built elsewhere and not there yet.
SheetPresenter::Open emptySheet() {
    // The dismiss callback is dropped, as an empty box has nothing that could call it.
    return [](std::function<void()>) -> std::unique_ptr<Gtk::Window> {
        auto content = std::make_unique<Gtk::Box>();
        content->set_size_request(480, 240);
        return std::make_unique<ModalSheet>(std::move(content));
    };
}

BroadcastSheetParts broadcastSheetParts(const QuelvoModel& model) {
    // The values are matched by position, so their order has to follow BroadcastSheetParts.
    return {model.broadcast(), model.program(), model.output(),
            model.loading(),   model.checks(),  model.youtube()};
}

// `make` takes the dismiss callback and returns the view that the new ModalSheet wraps. It is
// copied into the returned function and called through a const copy, so it can be called again for
// another presentation but cannot be a mutable lambda.
template <typename Make>
SheetPresenter::Open sheetOf(Make make) {
    return [make](std::function<void()> dismiss) -> std::unique_ptr<Gtk::Window> {
        return std::make_unique<ModalSheet>(make(std::move(dismiss)));
    };
}

}  // namespace

WorkspaceSheets::WorkspaceSheets(QuelvoModel& model, YouTubeLifecycle* youtube,
                                 WorkspaceViewState& view, std::function<Gtk::Window*()> parent,
                                 FirstRunView::InstallTest installed,
                                 SheetPresenter::Open newBroadcast,
                                 std::optional<CameraPairing> cameras,
                                 std::function<void()> manageAccess)
    : model_(model),
      youtube_(youtube),
      view_(view),
      installed_(std::move(installed)),
      newBroadcast_(std::move(newBroadcast)),
      cameras_(std::move(cameras)),
      manageAccess_(std::move(manageAccess)),
      presenter_(std::move(parent)),
      dialogs_(model.output(),
               BroadcastDialogs::Operations{[this](BroadcastConfirmation::Kind kind) {
                                                // Built on request from the kind asked for, so the
                                                // confirmation reflects the model as it is then.
                                                return BroadcastConfirmation::of(kind, model_,
                                                                                 youtube_);
                                            },
                                            [this] { model_.cancel().cancelBroadcast(); }},
               youtube, view, presenter_) {
    // Runs in the constructor body because it needs presenter_ and the optional parts already in
    // place. Members are initialized in the header's order, which also puts presenter_ before
    // dialogs_, which takes it.
    addSheets();
}

// Pairs each flag with its opener. Two entries, laptop approval and the manual ending, carry a
// further callback that withdraws the pending request behind the sheet, so that the request does
// not outlast its screen.
void WorkspaceSheets::addSheets() {
    presenter_.add(
        view_.showStorage, sheetOf([this](std::function<void()> dismiss) {
            // The view gets `dismiss` itself, so it can close its sheet from within; builders that
            // leave the parameter unnamed make views without that means.
            return std::make_unique<QuelvoStorageView>(
                model_.storage(), model_.storageCleanup(), model_.wallClock(),
                QuelvoStorageView::Blockers{model_.broadcast(), model_.program(), model_.output(),
                                            model_.checks(), model_.clips(), model_.content(),
                                            model_.healthHistory()},
                model_.desktop(), true, dismiss);
        }));
    presenter_.add(
        view_.showFirstRun, sheetOf([this](std::function<void()>) {
            return std::make_unique<FirstRunView>(
                model_.defaults(), model_.window(), model_.storage(),
                model_.program().captureAuthorizations(),
                FirstRunView::Operations{[this] { return model_.storage().freeRecordingDiskGB(); },
                                         [this](std::function<void()> done) {
                                             // `done` is passed on to the capture request, so the
                                             // view hears of the end from there and not from the
                                             // return of this call.
                                             model_.program().requestCaptureAccess(std::move(done));
                                         }},
                installed_);
        }));
    presenter_.add(view_.showBroadcastSettings, sheetOf([this](std::function<void()>) {
                       return std::make_unique<BroadcastSettingsView>(
                           broadcastSheetParts(model_), model_.content(), model_.storage(),
                           model_.pregame(), model_.desktop(), model_.diagnostics(), view_,
                           youtube_, manageAccess_, [this] { view_.showStorage.assign(true); });
                   }));
    presenter_.add(view_.showYouTubeLaptopApproval, laptopApprovalSheet(), [this] {
        // Without a YouTube lifecycle there can be no approval to cancel, and the sheet shown was
        // the empty one.
        if (youtube_) youtube_->cancelYouTubeLaptopApproval();
    });
    presenter_.add(view_.showManualBroadcastEnd, sheetOf([this](std::function<void()>) {
                       return std::make_unique<ManualBroadcastEndSheet>(
                           model_.output(), broadcastSheetParts(model_),
                           [this] { model_.desktop().openYouTubeStudio(); }, youtube_);
                   }),
                   [this] { model_.output().withdrawManualBroadcastEnd(); });
    // The question is composed when the dialog opens, while startNextBroadcast tests the
    // conditions again when it is accepted.
    presenter_.add(view_.confirmNextBroadcast,
                   ConfirmationDialog::opener(
                       [this] {
                           return BroadcastConfirmation::of(
                               BroadcastConfirmation::Kind::nextBroadcast, model_, youtube_);
                       },
                       [this] { startNextBroadcast(); }));
    // An empty function counts as false, so the constructor's default of nullptr leads to the
    // empty sheet. The choice is made once, at registration.
    presenter_.add(view_.showNewBroadcast, newBroadcast_ ? newBroadcast_ : emptySheet());
    // This test is what lets nearbyCamerasSheet use cameras_ without checking it again.
    presenter_.add(view_.showNearbyCameras, cameras_ ? nearbyCamerasSheet() : emptySheet());
    presenter_.add(view_.showReadinessConfirmation, sheetOf([this](std::function<void()>) {
                       return std::make_unique<ReadinessConfirmationSheet>(
                           ReadinessConfirmationSheet::Shown{model_.broadcast(), model_.inputs(),
                                                             model_.program(), model_.checks(),
                                                             model_.youtube()},
                           model_.checklist(), youtube_, view_);
                   }));
    presenter_.add(view_.showFiles, sheetOf([this](std::function<void()> dismiss) {
                       return std::make_unique<GameFilesSheet>(
                           model_.recordings(),
                           [this](const std::filesystem::path& item) {
                               model_.desktop().revealInFileManager(item);
                           },
                           dismiss);
                   }));
}

// A new search and a new attempt for every presentation.
SheetPresenter::Open WorkspaceSheets::nearbyCamerasSheet() {
    return sheetOf([this](std::function<void()> dismiss) {
        // Both factories are called inside the builder; calling them outside would share one
        // search and one pairing between presentations.
        auto view = std::make_unique<NearbyCamerasView>(cameras_->search(), cameras_->pairing());
        view->signalDismiss().connect(std::move(dismiss));
        return view;
    });
}

// Without a pending approval the sheet has nothing to show.
SheetPresenter::Open WorkspaceSheets::laptopApprovalSheet() {
    // Written without sheetOf because the choice between the empty sheet and the approval depends
    // on what is pending at the moment of opening.
    return [this](std::function<void()> dismiss) -> std::unique_ptr<Gtk::Window> {
        // A non-null approval implies that youtube_ is set, which is why the two actions below use
        // youtube_ unchecked.
        auto approval = youtube_ ? youtube_->youtubeLaptopApproval().get() : nullptr;
        if (!approval) return emptySheet()(std::move(dismiss));
        return std::make_unique<ModalSheet>(std::make_unique<YouTubeLaptopApprovalView>(
            std::move(approval), [this] { youtube_->cancelYouTubeLaptopApproval(); },
            [this] { youtube_->openLaptopApprovalPage(); }));
    };
}

// Only a finished broadcast that may be reset is cleared; the new one starts only when the
// clearing really emptied the setup.
void WorkspaceSheets::startNextBroadcast() {
    // A reference, not a copy: the last line has to see the session as it is after the clearing.
    const BroadcastState& b = model_.broadcast();
    // Either condition can have changed while the question stood open, so both are tested before
    // anything is cleared.
    if (!model_.checks().checklistFinished() || !model_.reset().allowed()) return;
    model_.reset().clear();
    // clear() is not asked for a result; a session that is still loaded means the setup was not
    // emptied, and then the new-broadcast sheet stays closed.
    if (!b.hasLoadedSession()) view_.showNewBroadcast.assign(true);
}

}  // namespace quelvo
