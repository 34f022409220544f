/*
 * Turns a selection and a device list into a row of chips and writes a clicked chip's identifier
 * back. chipsOf() works out the entries, and show() fits the widgets to them, so entries_ and
 * chips_ have the same length and order once it returns. A click reaches choose() with the chip's
 * position.
 */
#include "views/sources/SourceChips.hpp"

#include <algorithm>

#include "views/components/Accessibility.hpp"
#include "views/components/ChipFlowLayout.hpp"

namespace quelvo {

std::vector<SourceChips::Chip> SourceChips::chipsOf(const std::string& selection,
                                                    const std::vector<CaptureDevice>& devices,
                                                    const std::string& emptyLabel,
                                                    const std::string& unavailableLabel) {
    std::vector<Chip> chips{{"", {emptyLabel, selection.empty(), false}}};
    for (const CaptureDevice& device : devices) {
        chips.push_back({device.id, {device.name, device.id == selection, false}});
    }
    const bool listed = std::any_of(devices.begin(), devices.end(),
                                    [&](const CaptureDevice& d) { return d.id == selection; });
    if (!selection.empty() && !listed) {
        chips.push_back({selection, {unavailableLabel, true, true}});
    }
    return chips;
}

SourceChips::SourceChips(std::string label, ViewBinding<std::string> selection)
    : Glib::ObjectBase("QuelvoSourceChips"),
      label_(std::move(label)),
      selection_(std::move(selection)) {
    property_accessible_role() = Gtk::Accessible::Role::GROUP;
    set_layout_manager(ChipFlowLayout::create(spacing));
    set_hexpand(true);
    set_halign(Gtk::Align::FILL);
    Accessibility::label(*this, label_);
}

SourceChips::~SourceChips() {
    // The idle handler captures this, so it has to go before the members do.
    retiring_.disconnect();
    // GTK wants a widget's children unparented before the widget itself is finalized.
    for (auto& chip : chips_) chip->unparent();
}

void SourceChips::show(const std::vector<CaptureDevice>& devices, const std::string& emptyLabel,
                       const std::string& unavailableLabel) {
    auto entries = chipsOf(selection_.get(), devices, emptyLabel, unavailableLabel);
    if (entries == entries_) return;
    entries_ = std::move(entries);
    while (chips_.size() > entries_.size()) {
        chips_.back()->unparent();
        retired_.push_back(std::move(chips_.back()));
        chips_.pop_back();
    }
    // One idle handler clears the whole batch. Returning false disconnects it, so a later batch
    // connects a new one.
    if (!retired_.empty() && !retiring_.connected()) {
        retiring_ = Glib::signal_idle().connect([this] {
            retired_.clear();
            return false;
        });
    }
    while (chips_.size() < entries_.size()) {
        const std::size_t index = chips_.size();
        // The chip captures its position, not an identifier, so a kept chip chooses whatever entry
        // now stands there.
        chips_.push_back(
            std::make_unique<SourceSelectionChip>(label_, [this, index] { choose(index); }));
        chips_.back()->set_parent(*this);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) chips_[i]->show(entries_[i].look);
}

void SourceChips::choose(std::size_t index) {
    // A retired chip may still hold a position past the end.
    if (index >= entries_.size()) return;
    // A copy, which stays valid if set() leads back to show() and entries_ is replaced.
    const std::string id = entries_[index].id;
    if (selection_.get() != id) selection_.set(id);
}

}  // namespace quelvo
