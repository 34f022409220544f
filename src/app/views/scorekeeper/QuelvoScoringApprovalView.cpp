/*
 * Turns the pairing model's state into one stack of sections, of which refresh() shows those that
 * fit. Model changes and mapping both lead to stateChanged(), which redraws and then, while the
 * view is on screen, starts the work belonging to a new state. That work runs under run_ and is
 * stopped on unmap or at the next state, whereas tasks started from the buttons carry no stop
 * token. The view keeps no pairing data of its own beyond runState_, the state whose work was last
 * started.
 */
#include "views/scorekeeper/QuelvoScoringApprovalView.hpp"

#include <glib.h>

#include "base/LinuxPlaces.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SelectableText.hpp"

namespace quelvo {
namespace {

using Kind = QuelvoDevicePairingModel::State::Kind;

constexpr int spacing = 12;

// Wrapping is switched on here for each label, so a label that must stay on one line has to turn
// it off afterwards.
void styled(Gtk::Label& label, std::initializer_list<const char*> classes) {
    for (const char* cssClass : classes) label.add_css_class(cssClass);
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    label.set_wrap(true);
}

// The symbols sit beside a label that says the same, so they are hidden from screen readers.
void symbol(Gtk::Image& image, const char* name) {
    QuelvoSymbols::show(image, name);
    Accessibility::hidden(image, true);
}

void fitting(Gtk::Button& button, std::initializer_list<const char*> classes) {
    button.add_css_class("quelvo-button");
    for (const char* cssClass : classes) button.add_css_class(cssClass);
    button.set_halign(Gtk::Align::START);
}

}  // namespace

QuelvoScoringApprovalView::QuelvoScoringApprovalView(QuelvoDevicePairingModel& model,
                                                     Executor& main, std::string organization,
                                                     std::function<void()> openAdministratorPage,
                                                     std::optional<std::string> hostName)
    : Gtk::Box(Gtk::Orientation::VERTICAL, spacing),
      model_(model),
      main_(main),
      openAdministratorPage_(std::move(openAdministratorPage)),
      organization_(organization) {
    set_halign(Gtk::Align::FILL);
    styled(title_, {"quelvo-headline"});
    styled(organization_, {"quelvo-secondary"});
    append(title_);
    append(organization_);

    symbol(approvedSymbol_, "checkmark.shield.fill");
    approvedSymbol_.add_css_class("quelvo-success");
    styled(approvedLabel_, {"quelvo-success"});
    styled(approvedNote_, {"quelvo-callout", "quelvo-secondary"});
    approvedRow_.append(approvedSymbol_);
    approvedRow_.append(approvedLabel_);
    approved_.append(approvedRow_);
    approved_.append(approvedNote_);
    append(approved_);

    // The order of the appends is the order on screen; sections are later shown and hidden, never
    // moved.
    buildWaiting();
    requestingSpinner_.set_spinning(true);
    Accessibility::hidden(requestingSpinner_, true);
    styled(requestingText_, {"quelvo-callout"});
    requesting_.append(requestingSpinner_);
    requesting_.append(requestingText_);
    append(requesting_);
    buildSaved();
    buildForm();
    // A missing and an empty host name both give the fallback, so the field does not start out
    // blank.
    name_.set_text(hostName && !hostName->empty() ? *hostName : linuxPlaces::fallbackComputerName);

    styled(message_, {"quelvo-callout", "quelvo-secondary"});
    append(message_);
    fitting(disconnect_, {"destructive", "compact", "quelvo-caption-1"});
    disconnect_.signal_clicked().connect([this] { confirmForget(); });
    append(disconnect_);

    changed_ = model_.changed().connect([this] { stateChanged(); });
    // Unmapping stopped the state's work. Forgetting runState_ makes stateChanged() start it again
    // even though the model's state is the same as before.
    signal_map().connect([this] {
        runState_.reset();
        stateChanged();
    });
    signal_unmap().connect([this] { stopRun(); });
    refresh();
}

QuelvoScoringApprovalView::~QuelvoScoringApprovalView() {
    // The signal is cut first, so no model change can start new work while the view is being torn
    // down.
    changed_.disconnect();
    stopRun();
    if (confirmation_) confirmation_->hide();
}

// GLib may give no usable name; null and the empty string both become nullopt, which the
// constructor replaces with its fallback.
std::optional<std::string> QuelvoScoringApprovalView::systemHostName() {
    const char* name = g_get_host_name();
    if (!name || !*name) return std::nullopt;
    return std::string(name);
}

void QuelvoScoringApprovalView::buildWaiting() {
    code_.add_css_class("quelvo-title-3");
    code_.add_css_class("monospace");
    selectableText(code_);
    code_.set_halign(Gtk::Align::START);
    styled(waitingHint_, {"quelvo-callout"});
    fitting(openPage_, {});
    openPage_.signal_clicked().connect([this] { openAdministratorPage_(); });
    waitingSpinner_.set_spinning(true);
    Accessibility::hidden(waitingSpinner_, true);
    styled(waitingText_, {"quelvo-caption-1"});
    // Undoes the wrapping that styled() just set, keeping the text on one line beside the spinner.
    waitingText_.set_wrap(false);
    // The empty expanding box takes the spare width and pushes Cancel to the end of the row.
    auto* space = Gtk::make_managed<Gtk::Box>();
    space->set_hexpand(true);
    fitting(cancel_, {"compact"});
    cancel_.signal_clicked().connect([this] { model_.cancel(); });
    waitingRow_.append(waitingSpinner_);
    waitingRow_.append(waitingText_);
    waitingRow_.append(*space);
    waitingRow_.append(cancel_);
    waiting_.append(code_);
    waiting_.append(waitingHint_);
    waiting_.append(openPage_);
    waiting_.append(waitingRow_);
    append(waiting_);
}

void QuelvoScoringApprovalView::buildSaved() {
    symbol(savedSymbol_, "lock.shield");
    savedRow_.append(savedSymbol_);
    savedRow_.append(savedLabel_);
    fitting(retry_, {});
    retry_.signal_clicked().connect([this] { startTask(model_.checkAccess()); });
    saved_.append(savedRow_);
    saved_.append(retry_);
    append(saved_);
}

void QuelvoScoringApprovalView::buildForm() {
    styled(formHint_, {"quelvo-callout"});
    name_.set_placeholder_text(linuxPlaces::computerAtStart + " name");
    Accessibility::label(name_, linuxPlaces::computerAtStart + " name");
    fitting(request_, {"primary"});
    // The name is read at the click, so the request carries what the field holds at that moment.
    request_.signal_clicked().connect(
        [this] { startTask(model_.start(std::string(name_.get_text()))); });
    form_.append(formHint_);
    form_.append(name_);
    form_.append(request_);
    append(form_);
}

void QuelvoScoringApprovalView::refresh() {
    const QuelvoDevicePairingModel::State& state = model_.state();
    // The form needs both an idle or failed state and no saved approval. After a failure with an
    // approval still saved, the form stays hidden and Disconnect is offered instead.
    const bool form =
        (state.kind == Kind::idle || state.kind == Kind::failed) && !model_.hasSavedApproval();
    approved_.set_visible(state.kind == Kind::approved);
    // state.text means different things by kind: who the approval is for when approved, the code
    // when waiting. Both labels are filled each time, but the visibility set beside them lets just
    // the fitting one be seen.
    approvedLabel_.set_text("Approved for " + state.text);
    waiting_.set_visible(state.kind == Kind::waiting);
    code_.set_text(state.text);
    Accessibility::label(code_, "Device approval code " + state.text);
    requesting_.set_visible(state.kind == Kind::requesting);
    saved_.set_visible(state.kind == Kind::saved);
    // Retry and request are greyed out while the model is busy, so a second click cannot start
    // another task meanwhile.
    retry_.set_sensitive(!model_.busy());
    form_.set_visible(form);
    request_.set_sensitive(!model_.busy());
    message_.set_visible(model_.message().has_value());
    message_.set_text(model_.message().value_or(""));
    disconnect_.set_visible(model_.hasSavedApproval());
}

void QuelvoScoringApprovalView::stateChanged() {
    refresh();
    // Off screen only the widgets are refreshed. A signal that leaves the state unchanged, such as
    // one for a new message, must not restart the running work.
    if (!get_mapped() || runState_ == model_.state()) return;
    // Recorded before the work starts: should restore() change the state at once, the nested call
    // compares against the right state and its record is not overwritten afterwards.
    runState_ = model_.state();
    runForState();
}

// The state's own work; a later change of state stops it and starts the next state's.
void QuelvoScoringApprovalView::runForState() {
    stopRun();
    // Idle restores with a plain call, while saved and waiting spawn tasks tied to run_. The
    // remaining kinds have no work, but reaching them has already stopped the earlier task.
    switch (model_.state().kind) {
        case Kind::idle:
            model_.restore();
            break;
        case Kind::saved:
            // The outcome is dropped because the view draws from the model's state and message,
            // not from a task's result.
            spawn(
                main_, model_.checkAccess(), [](Outcome<void>) {}, run_.get_token());
            break;
        case Kind::waiting:
            spawn(
                main_, model_.waitForApproval(), [](Outcome<void>) {}, run_.get_token());
            break;
        default:
            break;
    }
}

void QuelvoScoringApprovalView::stopRun() {
    // A stop source stays stopped once asked, so a fresh one is needed or the next task would
    // begin with a stop already requested.
    run_.request_stop();
    run_ = std::stop_source();
}

// The operator's requests run to their end on the model, even when the panel closes first.
void QuelvoScoringApprovalView::startTask(Task<void> task) {
    spawn(main_, std::move(task), [](Outcome<void>) {});
}

void QuelvoScoringApprovalView::confirmForget() {
    auto* parent = dynamic_cast<Gtk::Window*>(get_root());
    // A new dialog is made for each question and replaces the one kept from the last.
    confirmation_ = std::make_unique<Gtk::MessageDialog>(
        forgetTitle, false, Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    if (parent) confirmation_->set_transient_for(*parent);
    confirmation_->set_secondary_text(forgetMessage);
    confirmation_->add_button("Cancel", Gtk::ResponseType::CANCEL);
    confirmation_->add_button("Disconnect", Gtk::ResponseType::ACCEPT)
        ->add_css_class("destructive-action");
    // Enter then cancels, so the approval is not given up by a stray key press.
    confirmation_->set_default_response(Gtk::ResponseType::CANCEL);
    confirmation_->signal_response().connect(
        [this](int response) { answerConfirmation(response); });
    confirmation_->present();
}

// The dialog is hidden and not destroyed, since this runs inside its own response signal. Any
// answer but Disconnect, including closing the dialog, leaves the approval alone.
void QuelvoScoringApprovalView::answerConfirmation(int response) {
    if (confirmation_) confirmation_->hide();
    if (response == Gtk::ResponseType::ACCEPT) model_.forget();
}

}  // namespace quelvo
