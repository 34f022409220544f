/*
 * Builds a fixed-size modal sheet once and then follows the scoring coordinator. A change of
 * either approval or its scope rebuilds the approval view at the top of the list, while message
 * and readiness only update widgets that stay. Done and Escape merely hide the window, so its
 * connections and approval view live on until it is destroyed.
 */
#include "views/scorekeeper/ScorekeepingAccessSheet.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/EscapeKey.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

ScorekeepingAccessSheet::ScorekeepingAccessSheet(ScorekeeperCoordination& scoring, Executor& main,
                                                 std::function<void(const Url&)> openURL,
                                                 OrganizationAccessFactory organizationAccess)
    : scoring_(scoring),
      main_(main),
      openURL_(std::move(openURL)),
      organizationAccess_(std::move(organizationAccess)) {
    set_title("Scorekeeping access");
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    set_modal(true);
    set_resizable(false);
    set_default_size(480, 380);
    set_size_request(480, 380);
    content_.add_css_class("quelvo-sheet");

    title_.add_css_class("quelvo-title-2");
    title_.add_css_class("quelvo-bold");
    header_.append(title_);
    spacer_.set_hexpand(true);
    header_.append(spacer_);
    done_.add_css_class("quelvo-button");
    done_.signal_clicked().connect([this] { set_visible(false); });
    header_.append(done_);
    content_.append(header_);

    note_.set_wrap(true);
    note_.set_xalign(0);
    note_.add_css_class("quelvo-callout");
    note_.add_css_class("quelvo-secondary");
    content_.append(note_);

    message_.set_wrap(true);
    message_.set_xalign(0);
    message_.add_css_class("quelvo-caption-1");
    message_.add_css_class("quelvo-secondary");
    QuelvoSymbols::show(readySymbol_, "checkmark.shield");
    Accessibility::hidden(readySymbol_, true);
    ready_.add_css_class("quelvo-success");
    ready_.append(readySymbol_);
    ready_.append(readyLabel_);
    list_.set_hexpand(true);
    list_.append(message_);
    list_.append(ready_);
    // With no horizontal scrolling the content has to fit the sheet's width, which is why the
    // message wraps.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_overlay_scrolling(false);
    scroller_.set_vexpand(true);
    scroller_.set_child(list_);
    content_.append(scroller_);
    set_child(content_);
    onEscape(*this, [this] { set_visible(false); });

    QuelvoScoringCoordinator& coordinator = scoring_.coordinator();
    const auto approvalChanged = [this] { showApproval(); };
    const auto stateChanged = [this] { showState(); };
    // Four signals lead to showApproval because it needs an approval together with its scope. When
    // the two are set one after the other, the first change finds the pair incomplete and the
    // second one shows it.
    connections_ = {
        coordinator.approval().changed().connect(approvalChanged),
        coordinator.scope().changed().connect(approvalChanged),
        coordinator.organizationApproval().changed().connect(approvalChanged),
        coordinator.organizationScope().changed().connect(approvalChanged),
        coordinator.message().changed().connect(stateChanged),
        coordinator.ready().changed().connect(stateChanged),
    };
    // Fills the sheet from the present values, without waiting for a first change.
    showApproval();
    showState();
}

ScorekeepingAccessSheet::~ScorekeepingAccessSheet() {
    for (sigc::connection& connection : connections_) connection.disconnect();
    removeApproval();
}

// Works with either view or with none, so showApproval can call it before each rebuild. A view
// leaves the list before its owner frees it.
void ScorekeepingAccessSheet::removeApproval() {
    if (approvalView_) list_.remove(*approvalView_);
    approvalView_.reset();
    if (organizationView_) list_.remove(*organizationView_);
    organizationView_.reset();
}

// The organization's route wins when it has both approval and scope; an incomplete pair falls
// through to this computer's own. If that is incomplete too, the list keeps only the message and
// the readiness row.
void ScorekeepingAccessSheet::showApproval() {
    removeApproval();
    const QuelvoScoringCoordinator& coordinator = scoring_.coordinator();
    const auto& organization = coordinator.organizationApproval().get();
    const auto& organizationScope = coordinator.organizationScope().get();
    if (organization && organizationScope) {
        // The factory is called only on this route, so it must hold a callable by the time the
        // coordinator has an organization approval and scope.
        organizationView_ =
            organizationAccess_(organization, *organizationScope, main_, scoring_.info(), openURL_);
        list_.prepend(*organizationView_);
        return;
    }
    const auto& model = coordinator.approval().get();
    const auto& scope = coordinator.scope().get();
    if (!model || !scope) return;
    const Url administrator = scope->administratorURL();
    // The view keeps a plain reference to the model, so it must not be kept past the approval it
    // was made for. The administrator address is copied into the callback, which therefore does
    // not read the coordinator's scope at the click.
    approvalView_ = std::make_unique<QuelvoScoringApprovalView>(
        *model, main_, scope->organization, [this, administrator] { openURL_(administrator); });
    list_.prepend(*approvalView_);
}

void ScorekeepingAccessSheet::showState() {
    const QuelvoScoringCoordinator& coordinator = scoring_.coordinator();
    // Message and readiness are independent, so both rows can show at once. Visibility follows
    // whether a message is present, not whether its text is empty.
    message_.set_text(coordinator.message().get().value_or(""));
    message_.set_visible(coordinator.message().get().has_value());
    ready_.set_visible(coordinator.ready().get());
}

}  // namespace quelvo
