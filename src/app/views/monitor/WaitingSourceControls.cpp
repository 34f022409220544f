/*
 * Offers the waiting-screen messages as chips and marks the one that content_ holds. A click only
 * writes the message to content_; the marks move when refresh() reads it back, so the choice is
 * kept in one place. The chips are insensitive while an update session is active.
 */
#include "views/monitor/WaitingSourceControls.hpp"

#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ChipFlowLayout.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

namespace {

constexpr const char* label = "Waiting Screen";

}  // namespace

WaitingSourceControls::WaitingSourceControls(const BroadcastState& broadcast,
                                             ContentControls& content)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), broadcast_(broadcast), content_(content) {
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    header.append(QuelvoSymbols::image("tv"));
    auto& title = *Gtk::make_managed<Gtk::Label>(label);
    title.add_css_class("quelvo-semibold");
    header.append(title);
    append(header);

    chips_.set_layout_manager(ChipFlowLayout::create(8));
    chips_.set_hexpand(true);
    chips_.set_halign(Gtk::Align::FILL);
    chips_.property_accessible_role() = Gtk::Accessible::Role::GROUP;
    Accessibility::label(chips_, "Waiting Screen options");
    for (BreakMessage message : allBreakMessages) {
        // The shared label is only a first text: refresh(), at the end of the constructor, hands
        // each chip the title of its own message.
        buttons_.push_back(
            std::make_unique<SourceSelectionChip>(label, [this, message] { choose(message); }));
        chips_.append(*buttons_.back());
    }
    append(chips_);
    refreshOn(sigc::mem_fun(*this, &WaitingSourceControls::refresh), content.breakMessage(),
              broadcast.updateSessionActive());
    refresh();
}

// The message's numeric value is the index, so allBreakMessages must list the values in order from
// 0 without gaps. A value past the end makes at() throw.
SourceSelectionChip& WaitingSourceControls::chip(BreakMessage message) {
    return *buttons_.at(std::size_t(message));
}

void WaitingSourceControls::refresh() {
    const BreakMessage chosen = content_.breakMessage().get();
    for (BreakMessage message : allBreakMessages) {
        chip(message).show({std::string(title(message)), message == chosen, false});
    }
    chips_.set_sensitive(!broadcast_.updateSessionActive().get());
}

void WaitingSourceControls::choose(BreakMessage message) {
    // A click on the chip already chosen writes nothing, and it cannot clear the choice.
    if (content_.breakMessage().get() != message) content_.setBreakMessage(message);
}

}  // namespace quelvo
