/*
 * Lays out every section of the pairing screen once and then shows the one that fits the model's
 * state. Buttons call the model, the model's change signal runs refresh(), and refresh() rewrites
 * the visible texts from the state. Polling is tied to the widget being mapped and runs whatever
 * state the model is in. A round number and a weakly held pointer to the view let timers and tasks
 * that finish late notice that they no longer count.
 */
#include "views/shell/RelayPairingView.hpp"

#include <ctime>

#include "base/LinuxPlaces.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/SelectableText.hpp"

namespace quelvo {

namespace {

using Kind = RelayPairingModel::State::Kind;

constexpr int viewWidth = 470;

Gtk::Label& text(Gtk::Box& box, const std::string& content,
                 std::initializer_list<const char*> classes = {}) {
    auto* label = Gtk::make_managed<Gtk::Label>(content);
    label->set_wrap(true);
    // This aligns the lines inside the label, while the halign below places the label itself;
    // wrapped text needs both to sit at the left edge.
    label->set_xalign(0);
    label->set_halign(Gtk::Align::START);
    for (const char* name : classes) label->add_css_class(name);
    box.append(*label);
    return *label;
}

// Without START a child of a vertical box fills its whole width, which would stretch the buttons
// across the window.
void place(Gtk::Box& box, Gtk::Widget& widget) {
    widget.set_halign(Gtk::Align::START);
    box.append(widget);
}

std::string formatted(WallTime time, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char written[64];
    // strftime returns 0 when the text does not fit the 64 bytes, and the result is then an empty
    // string.
    const std::size_t size = std::strftime(written, sizeof written, format, &local);
    return std::string(written, size);
}

Gtk::Box& spinning(const std::string& caption) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& spinner = *Gtk::make_managed<Gtk::Spinner>();
    spinner.set_spinning(true);
    row.append(spinner);
    row.append(*Gtk::make_managed<Gtk::Label>(caption));
    return row;
}

}  // namespace

// `alive_` holds a pointer to this view and is shared with nobody for good: callbacks keep weak
// copies, which expire when the view is destroyed.
RelayPairingView::RelayPairingView(Executor& main, RelayPairingModel& model,
                                   const std::string& computerName)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 18),
      main_(main),
      model_(model),
      computerName_(computerName.empty() ? linuxPlaces::fallbackComputerName : computerName),
      alive_(std::make_shared<RelayPairingView*>(this)) {
    set_margin(28);
    // Only the width is fixed; -1 leaves the height to the content, which differs from section to
    // section.
    set_size_request(viewWidth, -1);
    add_css_class("quelvo-body");
    auto& cloud = *Gtk::make_managed<Gtk::Image>();
    cloud.set_from_icon_name("weather-overcast-symbolic");
    heading_.append(cloud);
    text(heading_, "Cloud Relay Connection", {"quelvo-title-2", "quelvo-bold"});
    append(heading_);

    text(waiting_, "Waiting for an administrator", {"quelvo-headline"});
    selectableText(code_);
    code_.set_halign(Gtk::Align::START);
    code_.add_css_class("quelvo-approval-code");
    Accessibility::label(code_, "Approval code");
    waiting_.append(code_);
    text(waiting_, "Ask your team or school administrator to approve this code and verify " +
                       linuxPlaces::thisComputer + "’s name.");
    codeExpires_.add_css_class("quelvo-secondary");
    place(waiting_, codeExpires_);
    auto& checking = spinning("Checking for approval…");
    auto& spacer = *Gtk::make_managed<Gtk::Box>();
    spacer.set_hexpand(true);
    checking.append(spacer);
    auto& cancelWaiting = *Gtk::make_managed<Gtk::Button>("Cancel");
    cancelWaiting.signal_clicked().connect([this] { model_.cancel(); });
    checking.append(cancelWaiting);
    waiting_.append(checking);

    auto& saved = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto& shield = *Gtk::make_managed<Gtk::Image>();
    shield.set_from_icon_name("security-high-symbolic");
    saved.append(shield);
    text(saved, "Device approval saved", {"quelvo-headline"});
    saved.add_css_class("quelvo-success");
    connected_.append(saved);
    place(connected_, scope_);
    approvalExpires_.set_wrap(true);
    approvalExpires_.set_xalign(0);
    approvalExpires_.add_css_class("quelvo-secondary");
    place(connected_, approvalExpires_);
    accessMessage_.set_wrap(true);
    accessMessage_.set_xalign(0);
    place(connected_, accessMessage_);
    auto& savedButtons = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    // The model's tasks go through run(), while cancel() and forget() are plain calls.
    checkAccess_.signal_clicked().connect([this] { run(model_.checkAccess()); });
    savedButtons.append(checkAccess_);
    auto& forget = *Gtk::make_managed<Gtk::Button>("Forget This Device…");
    forget.add_css_class("destructive-action");
    forget.signal_clicked().connect([this] { confirmForget(); });
    savedButtons.append(forget);
    connected_.append(savedButtons);

    text(unavailable_, "Device pairing is not enabled in this build.", {"quelvo-headline"});
    text(unavailable_,
         "Direct broadcasting is unchanged. Cloud relay will be available after the test service "
         "is ready.",
         {"quelvo-secondary"});

    failure_.set_wrap(true);
    failure_.set_xalign(0);
    failure_.add_css_class("quelvo-failure");
    // The failure and the retry button sit beside the request box, not in it, so showForm() can
    // hide the request and still show them.
    place(form_, failure_);
    retryForget_.add_css_class("destructive-action");
    retryForget_.signal_clicked().connect([this] { model_.forget(); });
    place(form_, retryForget_);
    text(request_,
         "Approve " + linuxPlaces::thisComputer + " once, then use your game codes at the venue.");
    name_.set_placeholder_text("Device name");
    name_.set_text(computerName_);
    Accessibility::label(name_, "Device name");
    request_.append(name_);
    auto& cancelRequest = *Gtk::make_managed<Gtk::Button>("Cancel");
    cancelRequest.signal_clicked().connect([this] { model_.cancel(); });
    requesting_.append(spinning("Requesting approval…"));
    requesting_.append(cancelRequest);
    request_.append(requesting_);
    requestApproval_.add_css_class("quelvo-button");
    requestApproval_.add_css_class("primary");
    requestApproval_.signal_clicked().connect([this] { run(model_.start(name_.get_text())); });
    place(request_, requestApproval_);
    form_.append(request_);

    // All four are added to the box; refresh() at the end of the constructor hides those that do
    // not apply.
    for (Gtk::Box* section : {&waiting_, &connected_, &unavailable_, &form_}) append(*section);
    model_.changed().connect(sigc::mem_fun(*this, &RelayPairingView::refresh));
    signal_map().connect([this] { startPolling(); });
    // Polling stops first, so a poll still in flight cannot schedule another one after the model
    // has been cancelled.
    signal_unmap().connect([this] {
        stopPolling();
        model_.cancel();
        // The next time the window comes up it starts from the computer's name again.
        name_.set_text(computerName_);
    });
    refresh();
}

// The timer is cancelled here; a poll already running finds the weak pointer expired when it ends.
RelayPairingView::~RelayPairingView() {
    stopPolling();
}

// The three form kinds share one section, so a failed request returns to the same fields with the
// typed name kept. showForm() runs in every state, which also clears an old failure text while the
// form is hidden.
void RelayPairingView::refresh() {
    const RelayPairingModel::State& state = model_.state();
    waiting_.set_visible(state.kind == Kind::waiting);
    connected_.set_visible(state.kind == Kind::connected);
    unavailable_.set_visible(state.kind == Kind::unavailable);
    form_.set_visible(state.kind == Kind::idle || state.kind == Kind::requesting ||
                      state.kind == Kind::failed);
    if (state.kind == Kind::waiting) showWaiting(state);
    if (state.kind == Kind::connected) showConnected(state);
    showForm(state);
}

// The state's text means something else in each kind: the approval code here, the scope when
// connected and the error message when failed.
void RelayPairingView::showWaiting(const RelayPairingModel::State& state) {
    code_.set_text(state.text);
    codeExpires_.set_text("Code expires at " + shortTime(state.expiresAt));
}

void RelayPairingView::showConnected(const RelayPairingModel::State& state) {
    scope_.set_text(state.text);
    approvalExpires_.set_text("Approval expires " + abbreviatedDate(state.expiresAt) + ". " +
                              "Cloud relay publishing is not enabled yet.");
    accessMessage_.set_text(model_.accessMessage().value_or(""));
    // Hidden when there is no message, as an empty visible label would still take up the box's
    // spacing.
    accessMessage_.set_visible(model_.accessMessage().has_value());
    checkAccess_.set_label(model_.checkingAccess() ? "Checking…" : "Check Access");
    // Insensitive while a check runs, so a second click cannot start another.
    checkAccess_.set_sensitive(!model_.checkingAccess());
}

void RelayPairingView::showForm(const RelayPairingModel::State& state) {
    failure_.set_text(state.kind == Kind::failed ? state.text : "");
    failure_.set_visible(state.kind == Kind::failed);
    // A saved approval swaps the request fields for the retry button: a new approval cannot be
    // requested from this form until the old one is forgotten.
    retryForget_.set_visible(model_.hasSavedApproval());
    request_.set_visible(!model_.hasSavedApproval());
    requesting_.set_visible(state.kind == Kind::requesting);
    requestApproval_.set_visible(state.kind != Kind::requesting);
}

// One poll at a time: the next wait starts when the last poll has ended.
void RelayPairingView::startPolling() {
    stopPolling();
    schedulePoll(round_);
}

// Each round carries the number it was started with. The first mapping makes it 1, unmapping 2 and
// the next mapping 3, so a poll begun in round 1 that ends now sees 3 and schedules nothing. Since
// the wait begins after the poll, one that takes 2 s puts the starts 7 s apart.
void RelayPairingView::schedulePoll(std::uint64_t round) {
    nextPoll_ = main_.postAfter(pollInterval, [owner = std::weak_ptr(alive_), round] {
        const auto alive = owner.lock();
        // Both checks are needed: the view may be gone, or still there but in a later round.
        if (!alive || (*alive)->round_ != round) return;
        RelayPairingView& self = **alive;
        // The view can be destroyed while the poll runs, so the completion captures the weak
        // pointer and locks it again instead of using `self`.
        spawn(self.main_, self.model_.poll(), [owner, round](Outcome<void>) {
            const auto living = owner.lock();
            if (living && (*living)->round_ == round) (*living)->schedulePoll(round);
        });
    });
}

void RelayPairingView::stopPolling() {
    // Cancelling the timer covers a wait; raising the number covers a poll in flight, which is not
    // aborted but loses its follow-up.
    ++round_;
    nextPoll_.cancel();
}

// The outcome is dropped, so whatever the user should see has to reach the view through the
// model's state.
void RelayPairingView::run(Task<void> task) {
    spawn(main_, std::move(task), [](Outcome<void>) {});
}

void RelayPairingView::confirmForget() {
    // Null when the view is not in a window; the dialog then opens without a parent.
    auto* parent = dynamic_cast<Gtk::Window*>(get_root());
    confirmation_ = std::make_unique<Gtk::MessageDialog>(
        "Remove the saved approval from " + linuxPlaces::thisComputer + "?", false,
        Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    if (parent) confirmation_->set_transient_for(*parent);
    confirmation_->set_secondary_text(
        "This removes the local credential. Ask an administrator to revoke access on the server "
        "as well.");
    confirmation_->add_button("Cancel", Gtk::ResponseType::CANCEL);
    confirmation_->add_button("Forget This Device", Gtk::ResponseType::ACCEPT)
        ->add_css_class("destructive-action");
    // Enter keeps the approval, so removing it takes a deliberate choice.
    confirmation_->set_default_response(Gtk::ResponseType::CANCEL);
    confirmation_->signal_response().connect([this](int response) { answerForget(response); });
    confirmation_->present();
}

// Any answer but ACCEPT, closing the dialog included, keeps the approval. The dialog is only
// hidden, as this runs inside its own signal; the object lives until confirmForget() replaces it
// or the view goes.
void RelayPairingView::answerForget(int response) {
    if (response == Gtk::ResponseType::ACCEPT) model_.forget();
    confirmation_->hide();
}

std::string RelayPairingView::shortTime(WallTime time) {
    // The "-" is a glibc extension that drops the padding: 15:07 reads "3:07 PM" in an English
    // locale, not "03:07 PM".
    return formatted(time, "%-I:%M %p");
}

std::string RelayPairingView::abbreviatedDate(WallTime time) {
    return formatted(time, "%b %-d, %Y");
}

}  // namespace quelvo
