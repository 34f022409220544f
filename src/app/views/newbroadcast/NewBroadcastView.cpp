/*
 * Hosts the whole new-broadcast sheet around one flow that it owns. Buttons, shortcuts and pages
 * call the flow; the flow's changed signal then runs refresh, which updates the header, swaps the
 * page if needed, shows the issue and messages, and opens a confirmation if one is wanted.
 * Replaced pages and answered dialogs are destroyed on a later idle turn, because the call that
 * replaces them can come from their own handlers.
 */
#include "views/newbroadcast/NewBroadcastView.hpp"

#include "model/OperatorMessages.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/newbroadcast/BrandingPage.hpp"
#include "views/newbroadcast/DestinationPage.hpp"
#include "views/newbroadcast/EventPage.hpp"
#include "views/newbroadcast/GameCodePage.hpp"
#include "views/newbroadcast/ResetPage.hpp"
#include "views/newbroadcast/ReviewPage.hpp"
#include "views/newbroadcast/RouteChoicePage.hpp"
#include "views/newbroadcast/SavedGamePage.hpp"

namespace quelvo {

using Page = NewBroadcastFlow::Page;

namespace {

// A widget whose own handler may still be running goes on the next idle turn of the loop.
template <typename W>
void retireLater(std::unique_ptr<W> widget) {
    // The slot has an empty body: the widget dies when the slot itself is released after its one
    // run. A shared pointer holds it because slots must be copyable, which a unique pointer is
    // not.
    Glib::signal_idle().connect_once([held = std::shared_ptr<W>(std::move(widget))] {});
}

}  // namespace

NewBroadcastView::NewBroadcastView(std::unique_ptr<NewBroadcastFlow> flow, Shown shown, Parts parts)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      flow_(std::move(flow)),
      shown_(shown),
      parts_(std::move(parts)) {
    add_css_class("quelvo-sheet");
    add_css_class("quelvo-body");
    add_css_class("quelvo-new-broadcast");
    set_size_request(720, 570);
    buildHeader();
    progress_ = std::make_unique<StepProgress>(*flow_);
    progress_->set_margin_bottom(18);
    append(*progress_);
    append(divider());
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_vexpand(true);
    content_.set_margin_top(18);
    content_.set_margin_bottom(18);
    content_.set_margin_start(1);
    content_.set_margin_end(1);
    // The slot keeps the page's place above the issue line, so a new page can be appended without
    // reordering the content.
    content_.append(pageSlot_);
    issue_.add_css_class("quelvo-attention");
    issue_.set_xalign(0);
    issue_.set_wrap(true);
    content_.append(issue_);
    messages_ = std::make_unique<OperatorMessageBar>(shown_.messages, parts_.clipboard, 2);
    content_.append(*messages_);
    scroller_.set_child(content_);
    append(scroller_);
    append(divider());
    footer_ = std::make_unique<NewBroadcastFooter>(*flow_);
    append(*footer_);

    auto keys = Gtk::ShortcutController::create();
    // Managed scope hands the shortcuts to the enclosing window's shortcut manager, so they do not
    // depend on focus being inside the sheet.
    keys->set_scope(Gtk::ShortcutScope::MANAGED);
    keys->add_shortcut(Gtk::Shortcut::create(
        Gtk::ShortcutTrigger::parse_string("Escape"),
        Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
            flow_->cancel();
            return true;
        })));
    keys->add_shortcut(Gtk::Shortcut::create(
        Gtk::ShortcutTrigger::parse_string("Return"),
        Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
            // Returning false leaves the key unhandled on a page without a forward button, so
            // other handlers can still use it.
            if (!flow_->forwardTitle()) return false;
            flow_->forward();
            return true;
        })));
    add_controller(keys);
    // Unmapping covers a sheet that is hidden but not yet destroyed. The destructor calls
    // disappear again, so that call has to tolerate being repeated.
    signal_unmap().connect([this] { flow_->disappear(); });

    flow_->appear();
    // Connected after appear, so changes announced while appearing do not reach a half-prepared
    // view; the direct refresh below draws the first state.
    flow_->changed.connect(sigc::mem_fun(*this, &NewBroadcastView::refresh));
    refresh();
}

NewBroadcastView::~NewBroadcastView() {
    // The stream key goes with the sheet, however it goes.
    flow_->disappear();
}

void NewBroadcastView::buildHeader() {
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    header.set_margin_bottom(18);
    title_.add_css_class("quelvo-title-2");
    title_.add_css_class("quelvo-bold");
    title_.set_hexpand(true);
    title_.set_xalign(0);
    header.append(title_);
    cancel_.add_css_class("quelvo-button");
    cancel_.signal_clicked().connect([this] { flow_->cancel(); });
    header.append(cancel_);
    append(header);
}

// Runs on every announced change, so each step has to be cheap and repeatable. The page is settled
// before the question is asked, which puts a dialog over the page it belongs to.
void NewBroadcastView::refresh() {
    title_.set_text(flow_->title());
    cancel_.set_sensitive(flow_->cancelEnabled());
    progress_->set_visible(flow_->showsProgress());
    showPage();
    const std::optional<std::string>& issue = flow_->issue();
    issue_.set_text(issue.value_or(""));
    issue_.set_visible(issue.has_value());
    Accessibility::label(issue_, "Setup issue: " + issue.value_or(""));
    // Visibility of the messages is decided here, and so follows the flow's changes.
    messages_->set_visible(!shown_.messages.visibleOperatorMessages().empty());
    askIfNeeded();
}

// A page is built when it comes into view and kept while it stays, so that typing into it is
// never interrupted by a rebuild.
void NewBroadcastView::showPage() {
    const Page page = flow_->page();
    // An empty shownPage_ equals no page, so the first call always builds one. Later calls with
    // the same page stop here and leave its widgets, focus and typed text alone.
    if (shownPage_ == page) return;
    shownPage_ = page;
    if (page_) {
        pageSlot_.remove(*page_);
        // For example, a card on the choice page calls flow.choose from its click handler, and the
        // resulting change can arrive here before that handler has returned. Destroying the page
        // now would pull the card from under it.
        retireLater(std::move(page_));
    }
    page_ = makePage(page);
    pageSlot_.append(*page_);
}

std::unique_ptr<Gtk::Widget> NewBroadcastView::makePage(Page page) {
    NewBroadcastFlow& flow = *flow_;
    // There is no default, so a compiler can warn when a new page is left out. Review breaks out
    // instead of returning, which gives the function a final return for every path.
    switch (page) {
        case Page::reset:
            return std::make_unique<ResetPage>(flow, shown_.scores);
        case Page::routeChoice:
            return std::make_unique<RouteChoicePage>(flow);
        case Page::gameCode:
            return std::make_unique<GameCodePage>(flow, shown_.broadcast, shown_.loading,
                                                  parts_.clipboard);
        case Page::organization:
            return std::make_unique<OrganizationPage>(flow, parts_.organizationSetup);
        case Page::saved:
            return std::make_unique<SavedGamePage>(flow, parts_.clipboard);
        case Page::event:
            return std::make_unique<EventPage>(flow);
        case Page::branding:
            return std::make_unique<BrandingPage>(flow, parts_.chooser);
        case Page::destination:
            return std::make_unique<DestinationPage>(flow, parts_.clipboard);
        case Page::review:
            break;
    }
    return std::make_unique<ReviewPage>(flow);
}

void NewBroadcastView::askIfNeeded() {
    // One question at a time: changes announced while a dialog is open do not stack another. If
    // both questions are pending, the fresh copy is asked first and the reset waits for a refresh
    // after the answer.
    if (confirmation_) return;
    if (flow_->confirmFresh()) {
        ask("Start with fresh scores?",
            "This creates a separate game with zero scores. The original scores, history and "
            "recordings stay saved. Nothing is sent to YouTube.",
            "Start fresh copy", false, [this](bool start) { flow_->answerFresh(start); });
    } else if (flow_->confirmReset()) {
        ask("Reset this broadcast setup?",
            "Local recordings and the YouTube event are kept. Load a code or enter a new setup "
            "afterwards.",
            "Reset Broadcast", true, [this](bool reset) { flow_->answerReset(reset); });
    }
}

void NewBroadcastView::ask(const char* title, const char* message, const char* confirm,
                           bool destructive, std::function<void(bool)> answer) {
    // The two flags are no markup, so the title is taken literally, and modal. No stock buttons
    // are used, because the confirming one carries its own wording.
    confirmation_ = std::make_unique<Gtk::MessageDialog>(title, false, Gtk::MessageType::QUESTION,
                                                         Gtk::ButtonsType::NONE, true);
    // The dialog is tied to a window only if the sheet is currently inside one.
    if (auto* parent = dynamic_cast<Gtk::Window*>(get_root())) {
        confirmation_->set_transient_for(*parent);
    }
    confirmation_->set_secondary_text(message);
    confirmation_->add_button("Cancel", Gtk::ResponseType::CANCEL);
    Gtk::Button* yes = confirmation_->add_button(confirm, Gtk::ResponseType::ACCEPT);
    if (destructive) yes->add_css_class("destructive-action");
    // Return chooses Cancel by default, so confirming takes a deliberate step.
    confirmation_->set_default_response(Gtk::ResponseType::CANCEL);
    confirmation_->signal_response().connect([this, answer = std::move(answer)](int response) {
        // The dialog goes first: the answer may ask again, or close the sheet.
        std::unique_ptr<Gtk::MessageDialog> done = std::move(confirmation_);
        done->hide();
        // Only the confirming button counts as yes. Cancel, and closing the dialog by other means,
        // both answer false. Nothing after this call uses the sheet, since the answer may have
        // closed it.
        answer(response == Gtk::ResponseType::ACCEPT);
        retireLater(std::move(done));
    });
    confirmation_->present();
}

}  // namespace quelvo
