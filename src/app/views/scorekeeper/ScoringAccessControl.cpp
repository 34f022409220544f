/*
 * Shows the scoring access of this computer in one of two forms picked at construction, a status
 * icon or a button. The signals of the coordinator, the browser and, when there is one, the
 * organization approval model lead to refresh(), which recomputes the status and redraws the
 * chosen form. Nothing is cached between redraws: status() reads the sources afresh, and pressed()
 * does so again at the click. The signal handlers capture this control, so the two connection
 * lists must be emptied of live connections before it goes.
 */
#include "views/scorekeeper/ScoringAccessControl.hpp"

#include <algorithm>

#include "views/components/Accessibility.hpp"

namespace quelvo {

ScoringAccessControl::ScoringAccessControl(ScorekeeperCoordination& scoring, Executor& main,
                                           bool statusOnly, std::function<void()> manage)
    : scoring_(scoring), main_(main), statusOnly_(statusOnly), manage_(std::move(manage)) {
    set_valign(Gtk::Align::CENTER);
    button_.add_css_class("quelvo-button");
    button_.add_css_class("compact");
    button_.add_css_class("quelvo-caption-1");
    button_.signal_clicked().connect([this] { pressed(); });
    // Just one of the two widgets gets a parent. The other stays a plain member that is never on
    // screen, which is why refresh() updates one form and leaves the other alone.
    append(statusOnly_ ? static_cast<Gtk::Widget&>(icon_) : button_);

    QuelvoScoringCoordinator& coordinator = scoring_.coordinator();
    ScorekeeperBrowser& browser = scoring_.browser();
    const auto changed = [this] { refresh(); };
    // A new organization approval model brings its own signals, so that change goes to
    // watchOrganization() rather than straight to refresh().
    connections_ = {
        coordinator.ready().changed().connect(changed),
        coordinator.message().changed().connect(changed),
        coordinator.organizationApproval().changed().connect([this] { watchOrganization(); }),
        browser.message().changed().connect(changed),
        browser.loading().changed().connect(changed),
    };
    watchOrganization();
}

// The coordinator and the browser outlive this control, so a connection left open would call into
// a destroyed object.
ScoringAccessControl::~ScoringAccessControl() {
    for (sigc::connection& connection : connections_) connection.disconnect();
    for (sigc::connection& connection : organizationConnections_) connection.disconnect();
}

// Drops the connections to the previous model before making new ones, so repeated calls do not
// stack handlers. With no model the list stays empty and the refresh at the end falls back to the
// device status.
void ScoringAccessControl::watchOrganization() {
    for (sigc::connection& connection : organizationConnections_) connection.disconnect();
    organizationConnections_.clear();
    if (const auto& model = scoring_.coordinator().organizationApproval().get()) {
        const auto changed = [this] { refresh(); };
        organizationConnections_ = {
            model->state().changed().connect(changed),
            model->busy().changed().connect(changed),
            model->capabilities().changed().connect(changed),
        };
    }
    refresh();
}

ScoringAccessStatus ScoringAccessControl::status() const {
    const QuelvoScoringCoordinator& coordinator = scoring_.coordinator();
    const auto& model = coordinator.organizationApproval().get();
    // Without an organization model, the coordinator's readiness alone decides the status.
    if (!model) return ScoringAccessStatus::device(coordinator.ready().get());
    const QuelvoOrganizationCapabilities& capabilities = model->capabilities().get();
    return ScoringAccessStatus::organization(
        {model->state().get(), model->busy().get(),
         std::find(capabilities.begin(), capabilities.end(),
                   QuelvoOrganizationCapability::scorekeeping) != capabilities.end(),
         coordinator.ready().get(),
         ScoringAccessStatus::checkingGame(coordinator.message().get())});
}

void ScoringAccessControl::refresh() {
    const ScoringAccessStatus current = status();
    if (statusOnly_) {
        const bool organization = scoring_.coordinator().organizationApproval().get() != nullptr;
        const ScorekeeperBrowser& browser = scoring_.browser();
        // The organization icon also depends on the browser: whether it has a message and whether
        // it is loading. The device icon comes from the status alone.
        icon_.show(organization ? current.organizationIcon(scoring_.coordinator().ready().get(),
                                                           browser.message().get().has_value(),
                                                           browser.loading().get())
                                : current.icon());
        return;
    }
    button_.set_label(current.button);
    button_.set_sensitive(!current.busy);
    Accessibility::label(button_, current.button);
}

void ScoringAccessControl::pressed() {
    const ScoringAccessStatus current = status();
    const auto& model = scoring_.coordinator().organizationApproval().get();
    // Retrying needs a model to restore. Any other action, or a retry without a model, goes on to
    // the owner's callback, which may be empty.
    if (current.action == ScoringAccessStatus::Action::retry && model) {
        // The outcome is dropped because the model's state and busy signals already redraw the
        // control. The completion holds its own copy of the model pointer until the restore ends.
        spawn(main_, model->restore(), [keep = model](Outcome<void>) {});
        return;
    }
    if (manage_) manage_();
}

}  // namespace quelvo
