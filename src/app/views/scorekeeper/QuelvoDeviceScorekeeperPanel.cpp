/*
 * Switches between two children of one box, the scorekeeper page and a waiting area, by the
 * coordinator's ready value. Changes arrive through three signal connections, and both children
 * open the same access sheet through presentAccess(). The page is built anew whenever the game
 * becomes ready and destroyed when it stops being so, while the waiting area is kept and
 * reattached.
 */
#include "views/scorekeeper/QuelvoDeviceScorekeeperPanel.hpp"

namespace quelvo {

QuelvoDeviceScorekeeperPanel::QuelvoDeviceScorekeeperPanel(
    ScorekeeperCoordination& scoring, Executor& main, Actions actions,
    OrganizationAccessFactory organizationAccess)
    : scoring_(scoring),
      main_(main),
      actions_(std::move(actions)),
      organizationAccess_(std::move(organizationAccess)) {
    set_hexpand(true);
    set_vexpand(true);
    waiting_.set_margin(12);
    waiting_.set_hexpand(true);
    ScorekeeperPanel::makeBackButton(back_, actions_.returnToBroadcast);
    header_.append(back_);
    waitingControl_ = accessControl(false);
    waitingStatus_ = accessControl(true);
    header_.append(*waitingControl_);
    header_.append(*waitingStatus_);
    waiting_.append(header_);
    message_.add_css_class("quelvo-caption-1");
    message_.add_css_class("quelvo-secondary");
    message_.set_wrap(true);
    message_.set_xalign(0);
    waiting_.append(message_);
    space_.set_vexpand(true);
    waiting_.append(space_);

    QuelvoScoringCoordinator& coordinator = scoring_.coordinator();
    connections_ = {
        coordinator.ready().changed().connect([this] { showState(); }),
        coordinator.message().changed().connect([this] { showMessage(); }),
        coordinator.showApproval().changed().connect([this] { followApprovalRequest(); }),
    };
    showMessage();
    // The waiting area is not attached before this call, which adds either it or the page.
    showState();
}

QuelvoDeviceScorekeeperPanel::~QuelvoDeviceScorekeeperPanel() {
    // The handlers are lambdas holding `this`, which sigc++ does not track, so they are cut before
    // the members go.
    for (sigc::connection& connection : connections_) connection.disconnect();
    if (page_) remove(*page_);
    if (waiting_.get_parent()) remove(waiting_);
}

std::unique_ptr<ScoringAccessControl> QuelvoDeviceScorekeeperPanel::accessControl(bool statusOnly) {
    return std::make_unique<ScoringAccessControl>(scoring_, main_, statusOnly,
                                                  [this] { presentAccess(); });
}

// The coordinator asks for the sheet when the page was wanted without access.
void QuelvoDeviceScorekeeperPanel::followApprovalRequest() {
    const bool asked = scoring_.coordinator().showApproval().get();
    // A request while the sheet is visible is ignored, and a value of false does not close it.
    if (asked && !(sheet_ && sheet_->get_visible())) presentAccess();
}

void QuelvoDeviceScorekeeperPanel::presentAccess() {
    // The sheet is built on first use and kept, so its hide handler is connected once and each
    // closing reports approvalClosed() once.
    if (!sheet_) {
        sheet_ = std::make_unique<ScorekeepingAccessSheet>(scoring_, main_, actions_.openURL,
                                                           organizationAccess_);
        sheet_->signal_hide().connect([this] { scoring_.coordinator().approvalClosed(); });
    }
    // Set at each presentation, as the panel may by then sit in another window.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) sheet_->set_transient_for(*window);
    sheet_->present();
}

void QuelvoDeviceScorekeeperPanel::showState() {
    const bool ready = scoring_.coordinator().ready().get();
    // A repeated ready signal keeps the page and whatever the operator has open in it.
    if (ready && !page_) {
        if (waiting_.get_parent()) remove(waiting_);
        // A fresh panel each time, with its access entry closed and empty.
        page_ = std::make_unique<ScorekeeperPanel>(
            scoring_.browser(),
            ScorekeeperPanel::Actions{actions_.openBrowser, actions_.returnToBroadcast,
                                      [this] { presentAccess(); }},
            accessControl(false), accessControl(true));
        append(*page_);
    } else if (!ready) {
        if (page_) remove(*page_);
        page_.reset();
        // The parent check keeps the waiting area from being appended twice when not-ready is
        // reported again.
        if (!waiting_.get_parent()) append(waiting_);
    }
}

void QuelvoDeviceScorekeeperPanel::showMessage() {
    // Without a message from the coordinator the line falls back to the hint to check access.
    message_.set_text(scoring_.coordinator().message().get().value_or(checkAccessText));
}

}  // namespace quelvo
