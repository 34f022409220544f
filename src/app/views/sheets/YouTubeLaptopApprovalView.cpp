/*
 * Lays out a sheet whose heading and explanations stay fixed while three areas between them take
 * turns: the code, the spinner and the outcome. `refresh` derives all three from the organization
 * model's state and message and shows exactly one of them. The view keeps no progress of its own,
 * and its buttons only call the callbacks given to the constructor, which must not be empty.
 */
#include "views/sheets/YouTubeLaptopApprovalView.hpp"

#include "base/LinuxPlaces.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/SelectableText.hpp"

namespace quelvo {

namespace {

// Wrapping alone would still let a paragraph ask for its full one-line width; the limit of 60
// characters keeps long texts from widening the sheet.
Gtk::Label& wrapped(const Glib::ustring& text, std::initializer_list<const char*> classes) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text);
    label.set_wrap(true);
    label.set_xalign(0);
    label.set_max_width_chars(60);
    for (const char* name : classes) label.add_css_class(name);
    return label;
}

}  // namespace

YouTubeLaptopApprovalView::YouTubeLaptopApprovalView(
    std::shared_ptr<QuelvoOrganizationModel> approval, std::function<void()> close,
    std::function<void()> openAdministration)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 18),
      approval_(std::move(approval)),
      close_(std::move(close)),
      openAdministration_(std::move(openAdministration)) {
    set_margin(24);
    // Margins lie outside the requested size: 540 - 48 = 492 for the content, plus 24 on either
    // side, makes 540 in all. The -1 leaves the height to the content.
    set_size_request(540 - 48, -1);
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    auto& title = *Gtk::make_managed<Gtk::Label>("Approve this laptop");
    title.add_css_class("quelvo-title-2");
    title.add_css_class("quelvo-bold");
    title.set_hexpand(true);
    title.set_xalign(0);
    header.append(title);
    auto& done = *Gtk::make_managed<Gtk::Button>("Done");
    done.add_css_class("quelvo-button");
    done.signal_clicked().connect([this] { close_(); });
    header.append(done);
    append(header);
    append(wrapped(
        "One approval covers this school\u2019s schedules, branding, scorekeeping, "
        "broadcast setup and ending YouTube streams. It stays on " +
            linuxPlaces::thisComputer + " across games and restarts, until removed in Keldmoor.",
        {"quelvo-body"}));

    code_.add_css_class("quelvo-title-2");
    // The font is set as an attribute of the label and covers its whole text, so it stays in force
    // each time `refresh` puts in another code.
    Pango::AttrList monospace;
    auto family = Pango::Attribute::create_attr_family("monospace");
    monospace.insert(family);
    code_.set_attributes(monospace);
    selectableText(code_);
    code_.set_xalign(0);
    waiting_.append(code_);
    auto& open = *Gtk::make_managed<Gtk::Button>("Open Keldmoor");
    open.add_css_class("quelvo-button");
    open.add_css_class("primary");
    open.set_halign(Gtk::Align::START);
    open.signal_clicked().connect([this] { openAdministration_(); });
    waiting_.append(open);
    waiting_.append(
        wrapped("Your request is in Keldmoor \u2192 Approvals. Review it in Settings "
                "\u2192 Broadcasting. Quelvo reconnects automatically after approval.",
                {"quelvo-callout", "quelvo-secondary"}));
    append(waiting_);
    requesting_.append(spinner_);
    requesting_.append(*Gtk::make_managed<Gtk::Label>("Preparing approval\u2026"));
    append(requesting_);
    outcome_.set_wrap(true);
    outcome_.set_xalign(0);
    outcome_.add_css_class("quelvo-secondary");
    append(outcome_);
    append(
        wrapped("This does not start a broadcast. You\u2019ll still confirm each End action. "
                "Recording continues after YouTube ends.",
                {"quelvo-callout", "quelvo-secondary"}));

    // The message is watched as well as the state, because the outcome text comes from it and may
    // change while the state's kind stays the same.
    refreshOn(sigc::mem_fun(*this, &YouTubeLaptopApprovalView::refresh), approval_->state(),
              approval_->message());
    refresh();
}

// Each call sets all the parts anew, so it may run at any time and repeatedly. In the waiting
// state with the text "AB12", the code area shows AB12, the spinner stops and the outcome is
// hidden; in any other state the code is emptied, so an old one does not linger.
void YouTubeLaptopApprovalView::refresh() {
    using Kind = QuelvoOrganizationModel::State::Kind;
    const QuelvoOrganizationModel::State& state = approval_->state().get();
    const bool waiting = state.kind == Kind::waiting;
    const bool requesting = state.kind == Kind::requesting;
    waiting_.set_visible(waiting);
    code_.set_text(waiting ? state.text : "");
    requesting_.set_visible(requesting);
    spinner_.set_spinning(requesting);
    outcome_.set_visible(!waiting && !requesting);
    // The text is set even while the label is hidden; without a message it falls back to the
    // general advice to retry.
    outcome_.set_text(approval_->message().get().value_or(noOutcomeText));
}

}  // namespace quelvo
