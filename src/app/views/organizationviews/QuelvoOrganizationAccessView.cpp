/*
 * Shows one organization's approval as a form, a section that depends on the model's state, a
 * message and a forget button. Control runs in a circle: a press starts an operation on the model,
 * the model publishes new values, and render() rebuilds the section from them. The view's own
 * choices, such as the game filter, are not published, so the code that changes them calls
 * render() itself. Replaced sections are kept until the main loop is idle, and the single name
 * field moves between the form and the selected game's actions.
 */
#include "views/organizationviews/QuelvoOrganizationAccessView.hpp"

#include <algorithm>

#include "base/LinuxPlaces.hpp"
#include "platform/SystemDescription.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/SelectableText.hpp"
#include "views/components/SheetParts.hpp"
#include "views/components/SourceSelectionChip.hpp"
#include "views/organizationviews/OrganizationGameEntry.hpp"
#include "views/organizationviews/OrganizationViewParts.hpp"

namespace quelvo {

namespace {

namespace content = OrganizationAccessContent;
namespace parts = OrganizationViewParts;
using Kind = QuelvoOrganizationModel::State::Kind;

// A row of `leading`, a flexible space and `trailing`.
Gtk::Box& spacedRow(Gtk::Widget& leading, Gtk::Widget& trailing) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto& space = *Gtk::make_managed<Gtk::Box>();
    space.set_hexpand(true);
    leading.set_hexpand(true);
    row.append(leading);
    row.append(space);
    row.append(trailing);
    return row;
}

// Sends the request and, once it has completed, waits for the approval. The coroutine holds its
// own share of the model, so the model lives until the wait ends even if the view is gone. If the
// request throws, the wait is not started.
Task<void> requestThenWait(std::shared_ptr<QuelvoOrganizationModel> model, Task<void> request) {
    co_await std::move(request);
    Task<void> waiting = model->waitForApproval();
    co_await std::move(waiting);
}

}  // namespace

// The initializers read scope_ and options_, not the moved-from parameters, which relies on those
// members being declared before rehearsal_, title_ and forget_. The form, the section slot, the
// message and the forget button are appended once, in that order; later renders only change what
// they show.
QuelvoOrganizationAccessView::QuelvoOrganizationAccessView(
    std::shared_ptr<QuelvoOrganizationModel> model, QuelvoOrganizationScope scope, Executor& main,
    Options options, std::optional<std::string> hostName)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      model_(std::move(model)),
      scope_(std::move(scope)),
      main_(main),
      options_(std::move(options)),
      rehearsal_(QuelvoScoringRehearsal::read(options_.broadcastInfo)),
      title_(scope_.organization),
      forget_(content::forgetButtonTitle(scope_.organization)) {
    set_halign(Gtk::Align::FILL);
    set_hexpand(true);
    title_.add_css_class("quelvo-headline");
    title_.set_halign(Gtk::Align::START);
    append(title_);
    buildForm();
    name_.set_text(hostName && !hostName->empty() ? *hostName : linuxPlaces::fallbackComputerName);
    append(sectionSlot_);
    message_.add_css_class("quelvo-callout");
    message_.add_css_class("quelvo-secondary");
    message_.set_wrap(true);
    message_.set_xalign(0);
    message_.set_halign(Gtk::Align::START);
    append(message_);
    forget_.add_css_class("quelvo-button");
    forget_.add_css_class("destructive");
    forget_.add_css_class("compact");
    forget_.add_css_class("quelvo-caption-1");
    forget_.set_halign(Gtk::Align::START);
    forget_.signal_clicked().connect([this] { confirmForget(); });
    append(forget_);
    // These are the published values that render() and the sections read. A section that starts
    // reading another one needs it added here, or it will show an old value until something else
    // changes.
    const QuelvoOrganizationModel& m = *model_;
    refreshOn(sigc::mem_fun(*this, &QuelvoOrganizationAccessView::render), m.state(), m.busy(),
              m.message(), m.games(), m.selectedGame(), m.capabilities(), m.hasSavedApproval());
    render();
}

std::unique_ptr<QuelvoOrganizationAccessView> QuelvoOrganizationAccessView::approvalOnly(
    std::shared_ptr<QuelvoOrganizationModel> model, QuelvoOrganizationScope scope, Executor& main,
    InfoDictionary broadcastInfo, std::function<void(const Url&)> openURL) {
    // Options is filled by position: no schedule, no rehearsal, no game to open, then the settings
    // and the browser callback. A new field in the struct shifts these.
    return std::make_unique<QuelvoOrganizationAccessView>(
        std::move(model), std::move(scope), main,
        Options{false, {}, {}, std::move(broadcastInfo), std::move(openURL)},
        SystemDescription::computerName());
}

QuelvoOrganizationAccessView::~QuelvoOrganizationAccessView() {
    // The dialog is a window of its own and not a child of this view, so it is taken off the
    // screen explicitly.
    if (confirmation_) confirmation_->hide();
}

void QuelvoOrganizationAccessView::buildForm() {
    intro_.set_text(content::introText(model_->includesYouTubeEnding()));
    intro_.add_css_class("quelvo-callout");
    intro_.set_wrap(true);
    intro_.set_xalign(0);
    name_.set_placeholder_text(linuxPlaces::computerAtStart + " name");
    Accessibility::label(name_, linuxPlaces::computerAtStart + " name");
    // Editing the name only takes back the last refusal; the new text is checked at the next
    // press.
    name_.signal_changed().connect([this] { nameIssue_.set_visible(false); });
    nameIssue_.add_css_class("quelvo-attention");
    nameIssue_.add_css_class("quelvo-callout");
    nameIssue_.set_xalign(0);
    nameIssue_.set_wrap(true);
    nameIssue_.set_visible(false);
    request_.add_css_class("quelvo-button");
    request_.add_css_class("primary");
    request_.set_halign(Gtk::Align::START);
    request_.signal_clicked().connect([this] { request(); });
    nameBox_.append(name_);
    nameBox_.append(nameIssue_);
    form_.append(intro_);
    form_.append(nameBox_);
    form_.append(request_);
    append(form_);
}

// Runs for every published change and for the view's own choices. The order matters: the old
// section is set aside, the name field is brought home, and only then is a new section built that
// may borrow the field again.
void QuelvoOrganizationAccessView::render() {
    const Kind kind = model_->state()->kind;
    // Correcting a name beside the update button makes sense only while connected; in any other
    // state the field belongs in the form.
    if (kind != Kind::connected) correctingName_ = false;
    form_.set_visible(kind == Kind::idle);
    request_.set_sensitive(!model_->busy().get());
    if (section_) {
        sectionSlot_.remove(*section_);
        // The press being handled may come from a button inside this section, so destroying it now
        // would free that button under its own signal.
        retired_.push_back(std::move(section_));
        // Only the first retired section schedules the release. If two renders happen before the
        // loop is idle, the second finds a size of 2 and joins the release already waiting.
        if (retired_.size() == 1) {
            Glib::signal_idle().connect_once(
                sigc::mem_fun(*this, &QuelvoOrganizationAccessView::releaseRetired));
        }
    }
    returnNameToForm();
    section_ = section();
    sectionSlot_.append(*section_);
    // A label emptied for hiding would still answer to any accessible name; it keeps its text.
    message_.set_visible(model_->message()->has_value());
    if (model_->message().get()) message_.set_text(*model_->message().get());
    // This depends on the saved approval and not on the state, so the button can accompany any
    // section.
    forget_.set_visible(model_->hasSavedApproval().get());
}

void QuelvoOrganizationAccessView::returnNameToForm() {
    // The field is usually already at home, and then it is left alone so that typing in it is not
    // disturbed by a render.
    if (nameBox_.get_parent() == &form_) return;
    nameBox_.unparent();
    // Placing it after the intro restores the order of intro, name and request button; a plain
    // append would put it below the button.
    form_.insert_child_after(nameBox_, intro_);
}

void QuelvoOrganizationAccessView::releaseRetired() {
    retired_.clear();
}

// Returns a new box for the present state, owned by the caller. Idle gives an empty one, because
// the form stands in its place.
std::unique_ptr<Gtk::Box> QuelvoOrganizationAccessView::section() {
    auto box = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    switch (model_->state()->kind) {
        case Kind::idle:
            break;
        case Kind::requesting:
            box->append(parts::progress(content::requestingText));
            break;
        case Kind::waiting:
            addWaiting(*box);
            break;
        case Kind::connected:
            addConnected(*box);
            break;
        case Kind::saved:
        case Kind::denied:
            addSaved(*box);
            break;
    }
    return box;
}

void QuelvoOrganizationAccessView::addWaiting(Gtk::Box& box) {
    // While waiting, the state's text is the approval code to be compared or typed on the approval
    // page.
    const std::string& code = model_->state()->text;
    auto& shown = SheetParts::text(code, {"quelvo-title-1", "quelvo-monospace"});
    selectableText(shown);
    Accessibility::label(shown, "Approval code " + code);
    box.append(shown);
    auto& open = parts::button("Open approval page", parts::standard, true,
                               [this] { openURL(scope_.administratorURL()); });
    // Cancel suspends the model and leaves the display alone; the section changes when the model
    // publishes a new state.
    auto& cancel = parts::button("Cancel", parts::standard, true, [this] { model_->suspend(); });
    box.append(spacedRow(open, cancel));
    box.append(SheetParts::text(content::waitingHint(scope_.binding.kind),
                                {"quelvo-callout", "quelvo-secondary"}));
}

void QuelvoOrganizationAccessView::addConnected(Gtk::Box& box) {
    auto& approved = SheetParts::symbolLabel("checkmark.shield", content::approvedText, {});
    auto& refresh = parts::button("Refresh", parts::standard, !model_->busy().get(),
                                  [this] { run(model_->refresh()); });
    box.append(spacedRow(approved, refresh));
    if (options_.showsSchedule) addSchedule(box);
}

void QuelvoOrganizationAccessView::addSaved(Gtk::Box& box) {
    // Saved and denied share this section; the wording follows whether an approval is still
    // stored, not which of the two states it is.
    box.append(SheetParts::symbolLabel(
        "lock.shield",
        model_->hasSavedApproval().get() ? content::rememberedText : content::uncheckedText, {}));
    // A failed restore leaves no approval to refresh: only restoring reads it again.
    box.append(parts::button("Retry connection", parts::standard, !model_->busy().get(),
                             [this] { run(model_->restore()); }));
}

void QuelvoOrganizationAccessView::addSchedule(Gtk::Box& box) {
    // During any operation the progress line replaces the whole schedule, so no game can be
    // selected or opened until the model is idle again.
    if (model_->busy().get()) {
        box.append(parts::progress(content::loadingGamesText));
        return;
    }
    // Without the right to read games the schedule stays empty, with no explanation and no
    // rehearsal button either.
    const auto& granted = model_->capabilities().get();
    if (std::find(granted.begin(), granted.end(), QuelvoOrganizationCapability::gamesRead) ==
        granted.end()) {
        return;
    }
    const auto kind = scope_.binding.kind;
    // Only schools get the chips. For a team nothing changes scheduledBroadcastsOnly_, so it keeps
    // its initial true, and the filter receives the kind along with it.
    if (kind == QuelvoOrganizationBinding::Kind::schools) addChips(box);
    const std::vector<QuelvoOrganizationGame> filtered =
        content::filteredGames(model_->games().get(), kind, scheduledBroadcastsOnly_);
    if (filtered.empty()) {
        box.append(SheetParts::text(content::emptyScheduleText(kind, scheduledBroadcastsOnly_),
                                    {"quelvo-secondary"}));
    } else {
        addGames(box, filtered);
    }
    // The rehearsal button stands apart from the games and appears even when the list is empty,
    // but it needs both a title for this scope and a callback.
    const std::optional<std::string> rehearsal = content::rehearsalTitle(rehearsal_, scope_);
    if (rehearsal && options_.openRehearsal) {
        box.append(parts::button(*rehearsal, parts::primary, true, options_.openRehearsal));
    }
}

void QuelvoOrganizationAccessView::addChips(Gtk::Box& box) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    for (const bool scheduledOnly : {true, false}) {
        auto& chip = *Gtk::make_managed<SourceSelectionChip>(
            content::chipGroup, [this, scheduledOnly] { chooseScheduledOnly(scheduledOnly); });
        // Comparing the flag with each chip's own value marks exactly one. With the flag true, the
        // scheduled chip gets true == true and the other true == false.
        chip.show({scheduledOnly ? content::scheduledChip : content::allGamesChip,
                   scheduledBroadcastsOnly_ == scheduledOnly});
        row.append(chip);
    }
    box.append(row);
}

void QuelvoOrganizationAccessView::chooseScheduledOnly(bool scheduledOnly) {
    scheduledBroadcastsOnly_ = scheduledOnly;
    // A changed filter gives another list, so it starts folded again.
    showAllGames_ = false;
    render();
}

void QuelvoOrganizationAccessView::addGames(Gtk::Box& box,
                                            const std::vector<QuelvoOrganizationGame>& filtered) {
    box.append(SheetParts::text(content::upcomingTitle, {"quelvo-callout", "quelvo-bold"}));
    auto& list = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    const std::optional<QuelvoOrganizationGame>& selected = model_->selectedGame().get();
    for (const QuelvoOrganizationGame& game : content::shownGames(filtered, showAllGames_)) {
        // Matching by event id still finds the game after a refresh has replaced the game objects.
        // A selected game outside the shown part of the list gets no action block.
        const bool isSelected = selected && selected->eventId == game.eventId;
        // The entry outlives this loop, so the handlers keep copies of the id or the game and not
        // references to the loop variable.
        auto& entry = *Gtk::make_managed<OrganizationGameEntry>(
            game, isSelected, [this, id = game.eventId] { model_->select(id); });
        if (isSelected) {
            OrganizationGameActions::Actions actions;
            // Left unset when the owner cannot open games, which makes the action block end after
            // the matchup. It is also what lets openGame() call its callback without checking it.
            if (options_.openGame) actions.open = [this, game] { openGame(game); };
            actions.updateApproval = [this] { updateApproval(); };
            // Lends the view's own name field to the block. Only the selected entry can ask for
            // it, so two blocks do not compete for one widget.
            if (correctingName_) actions.nameField = &nameBox_;
            actions.openSetupPage = [this, game] {
                openURL(content::administrationGameLink(scope_, game));
            };
            entry.showActions(std::make_unique<OrganizationGameActions>(
                *model_, scope_, game, options_.broadcastInfo, actions));
        }
        list.append(entry);
    }
    box.append(list);
    // The title is worked out from the full filtered count, not from the number of rows shown; no
    // title means no button is needed.
    if (const auto toggle = content::showAllTitle(filtered.size(), showAllGames_)) {
        auto& button = parts::button(*toggle, parts::standard, true, [this] {
            showAllGames_ = !showAllGames_;
            render();
        });
        button.add_css_class("compact");
        button.add_css_class("quelvo-caption-1");
        box.append(button);
    }
}

// Checks the typed name, shows or clears the reason beside the field, and tells the caller whether
// to go on. Both request paths go through here before they create a task.
bool QuelvoOrganizationAccessView::nameAccepted() {
    const std::optional<std::string> problem =
        QuelvoOrganizationModel::nameProblem(std::string(name_.get_text()));
    if (problem) nameIssue_.set_text(*problem);
    nameIssue_.set_visible(problem.has_value());
    return !problem;
}

void QuelvoOrganizationAccessView::request() {
    if (!nameAccepted()) return;
    run(requestThenWait(model_, model_->start(std::string(name_.get_text()))));
}

void QuelvoOrganizationAccessView::updateApproval() {
    const bool accepted = nameAccepted();
    // Once approved the form is gone: a name refused here is corrected beside this button.
    if (correctingName_ == accepted) {
        correctingName_ = !accepted;
        render();
    }
    if (!accepted) return;
    // The text can still be read after the render above, because the field was only moved and not
    // rebuilt.
    run(requestThenWait(model_, model_->requestBroadcastApproval(std::string(name_.get_text()))));
}

void QuelvoOrganizationAccessView::openGame(const QuelvoOrganizationGame& game) {
    options_.openGame(scope_, game);
}

void QuelvoOrganizationAccessView::openURL(const std::optional<Url>& url) {
    // With no address or no browser callback the press does nothing.
    if (url && options_.openURL) options_.openURL(*url);
}

// Runs to its end on the model, even when the view closes first.
void QuelvoOrganizationAccessView::run(Task<void> task) {
    // The outcome is dropped here on purpose of display: what the user sees comes from the values
    // the model publishes.
    spawn(main_, std::move(task), [](Outcome<void>) {});
}

void QuelvoOrganizationAccessView::confirmForget() {
    // The window is looked up at each press, since the view may have been moved; outside a window
    // the dialog simply has no parent.
    auto* parent = dynamic_cast<Gtk::Window*>(get_root());
    confirmation_ = std::make_unique<Gtk::MessageDialog>(
        content::forgetTitle, false, Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    if (parent) confirmation_->set_transient_for(*parent);
    confirmation_->set_secondary_text(content::forgetMessage(scope_.organization));
    confirmation_->add_button("Forget approval", Gtk::ResponseType::ACCEPT)
        ->add_css_class("destructive-action");
    confirmation_->add_button("Cancel", Gtk::ResponseType::CANCEL);
    // Cancel is the default, so pressing Enter does not forget the approval by accident.
    confirmation_->set_default_response(Gtk::ResponseType::CANCEL);
    confirmation_->signal_response().connect(
        [this](int response) { answerConfirmation(response); });
    confirmation_->present();
}

void QuelvoOrganizationAccessView::answerConfirmation(int response) {
    // The dialog is hidden but not destroyed, because this usually runs inside its own response
    // signal. It stays allocated until the next confirmForget() replaces it or the view goes.
    if (confirmation_) confirmation_->hide();
    // Any other response, including closing the dialog, keeps the approval.
    if (response == Gtk::ResponseType::ACCEPT) model_->forget();
}

}  // namespace quelvo
