/*
 * Shows the phone cameras found nearby and leads the operator through pairing one with a camera
 * slot. The search object supplies the list and the status line; the pairing object holds the
 * chosen phone, the slot and the progress of the attempt. Changes in either run refresh(), which
 * redraws the whole sheet, while the menus and buttons pass the operator's choices back to the
 * pairing. A flag keeps the sheet's own menu updates from being taken for such choices. Searching
 * starts when the sheet is mapped and ends when it is unmapped.
 */
#include "views/sheets/NearbyCamerasView.hpp"

#include <algorithm>

#include "views/components/Accessibility.hpp"
#include "views/components/SelectableText.hpp"

namespace quelvo {

namespace {

constexpr int sheetWidth = 500;

// Both alignments are needed: one places the lines inside the label, the other places the label
// inside its box. The width limit makes long text wrap instead of widening the sheet.
void wrapping(Gtk::Label& label, std::initializer_list<const char*> classes) {
    label.set_wrap(true);
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    label.set_max_width_chars(60);
    for (const char* name : classes) label.add_css_class(name);
}

}  // namespace

// Takes ownership of both objects. Neither may be null, since the handlers and the closing
// refresh() dereference them without a test.
NearbyCamerasView::NearbyCamerasView(std::unique_ptr<NearbyCameras> nearby,
                                     std::unique_ptr<NearbyCameraPairing> pairing)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 18),
      nearby_(std::move(nearby)),
      pairing_(std::move(pairing)) {
    set_margin(28);
    set_size_request(sheetWidth, -1);
    set_halign(Gtk::Align::START);
    title_.set_halign(Gtk::Align::START);
    title_.add_css_class("quelvo-title-2");
    title_.add_css_class("quelvo-bold");
    wrapping(status_, {"quelvo-secondary"});
    wrapping(hint_, {"quelvo-callout", "quelvo-secondary"});
    wrapping(approval_, {"quelvo-secondary"});
    wrapping(codeHint_, {"quelvo-callout"});
    wrapping(note_, {"quelvo-callout", "quelvo-secondary"});
    code_.set_halign(Gtk::Align::START);
    selectableText(code_);
    code_.add_css_class("quelvo-pairing-code");
    Accessibility::label(code_, "Verification code");

    phones_.set_model(phoneNames_);
    Accessibility::label(phones_, "Phone");
    auto slotTitles = Gtk::StringList::create({});
    // The rows are added in the order of allCases, which lets onSlotChosen() use the row number
    // directly as an index.
    for (CameraSlot slot : CameraSlots::allCases) slotTitles->append(CameraSlots::title(slot));
    slots_.set_model(slotTitles);
    Accessibility::label(slots_, "Add to");
    for (auto* picker : {&phones_, &slots_}) picker->set_halign(Gtk::Align::START);
    pickers_.append(phones_);
    pickers_.append(slots_);

    same_.add_css_class("quelvo-button");
    different_.add_css_class("quelvo-button");
    codeCheck_.append(same_);
    codeCheck_.append(different_);

    cancel_.add_css_class("quelvo-button");
    connect_.add_css_class("quelvo-button");
    connect_.add_css_class("primary");
    // The expanding empty box takes up the spare width and so pushes Cancel to the left edge and
    // Connect to the right.
    auto spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    buttons_.append(cancel_);
    buttons_.append(*spacer);
    buttons_.append(connect_);

    for (Gtk::Widget* item :
         std::initializer_list<Gtk::Widget*>{&title_, &status_, &pickers_, &hint_, &approval_,
                                             &code_, &codeHint_, &codeCheck_, &note_, &buttons_}) {
        append(*item);
    }

    auto shortcuts = Gtk::ShortcutController::create();
    shortcuts->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
                                                  Gtk::CallbackAction::create([this](auto&, auto&) {
                                                      cancel();
                                                      // Returning true marks the key as handled, so Escape
                                                      // is not passed on to other handlers.
                                                      return true;
                                                  })));
    add_controller(shortcuts);

    // These two signals also fire when code changes the selection, which is why both handlers test
    // filling_ first.
    phones_.property_selected().signal_changed().connect([this] { onPhoneChosen(); });
    slots_.property_selected().signal_changed().connect([this] { onSlotChosen(); });
    same_.signal_clicked().connect([this] { pairing_->answerCodeCheck(true); });
    different_.signal_clicked().connect([this] { pairing_->answerCodeCheck(false); });
    cancel_.signal_clicked().connect([this] { cancel(); });
    connect_.signal_clicked().connect([this] { pairing_->connect(nearby_->cameras()); });
    nearby_->changed().connect(sigc::mem_fun(*this, &NearbyCamerasView::refresh));
    pairing_->changed().connect(sigc::mem_fun(*this, &NearbyCamerasView::refresh));
    pairing_->paired().connect([this] { dismiss_.emit(); });
    signal_map().connect([this] { nearby_->start(); });
    // Covers every way the sheet can leave the screen, not just its own buttons. After Cancel or
    // Escape the pairing is cancelled here a second time, so cancelling must stay harmless when
    // nothing is running.
    signal_unmap().connect([this] {
        pairing_->cancel();
        nearby_->stop();
    });
    refresh();
}

void NearbyCamerasView::cancel() {
    pairing_->cancel();
    dismiss_.emit();
}

// The menus are locked while an attempt runs, so the phone and slot cannot change under it. With
// no camera listed, the network hint takes the place of the menus.
void NearbyCamerasView::refresh() {
    const bool listed = !nearby_->cameras().empty();
    const bool busy = pairing_->busy();
    status_.set_text(nearby_->message());
    fillPhones();
    pickers_.set_visible(listed);
    hint_.set_visible(!listed);
    phones_.set_sensitive(!busy);
    slots_.set_sensitive(!busy);
    approval_.set_text(pairing_->approvalMessage());
    approval_.set_visible(!pairing_->approvalMessage().empty());
    // The number is shown only during an attempt that has one; a number left over from an earlier
    // attempt stays hidden. The match buttons follow their own condition, the pairing waiting for
    // an answer.
    const bool showCode = busy && !pairing_->verification().empty();
    code_.set_text(pairing_->verification());
    code_.set_visible(showCode);
    codeHint_.set_visible(showCode);
    codeCheck_.set_visible(pairing_->awaitingCodeCheck());
    connect_.set_label(busy ? "Waiting for phone…" : "Connect Camera");
    connect_.set_sensitive(pairing_->canConnect(nearby_->cameras()));
}

// The phone menu follows the list; filling it never writes the operator's choice.
void NearbyCamerasView::fillPhones() {
    std::vector<std::string> ids;
    for (const auto& camera : nearby_->cameras()) ids.push_back(camera.id);
    // Raised before the names are replaced, because replacing them can already move the selection
    // and call onPhoneChosen().
    filling_ = true;
    // Names are replaced only when the ids or their order differ, so progress updates during
    // pairing leave the menu's rows alone. shownIDs_ must change together with the rows, as
    // onPhoneChosen() uses it to turn a row into an id.
    if (ids != shownIDs_) {
        std::vector<Glib::ustring> names{"Choose camera"};
        for (const auto& camera : nearby_->cameras()) names.emplace_back(camera.name);
        phoneNames_->splice(0, phoneNames_->get_n_items(), names);
        shownIDs_ = ids;
    }
    const auto at = std::find(ids.begin(), ids.end(), pairing_->selected());
    // Row 0 is the "Choose camera" prompt, so phones start at row 1. With ids a and b and b
    // selected, the offset 1 gives row 2; a selected id that is no longer listed falls back to row
    // 0.
    phones_.set_selected(at == ids.end() ? 0 : static_cast<guint>(at - ids.begin()) + 1);
    slots_.set_selected(static_cast<guint>(CameraSlots::index(pairing_->slot())));
    filling_ = false;
}

void NearbyCamerasView::onPhoneChosen() {
    if (filling_) return;
    const guint index = phones_.get_selected();
    // Reverses the offset of fillPhones(): row 2 gives shownIDs_[1]. The prompt row and GTK's
    // "nothing selected" position, which is larger than any row, both clear the choice.
    pairing_->select(index == 0 || index > shownIDs_.size() ? std::string() : shownIDs_[index - 1]);
}

void NearbyCamerasView::onSlotChosen() {
    if (filling_) return;
    const guint index = slots_.get_selected();
    // There is no prompt row here, so the index needs no offset. A position outside the list
    // leaves the slot as it was.
    if (index < CameraSlots::allCases.size()) pairing_->setSlot(CameraSlots::allCases[index]);
}

}  // namespace quelvo
