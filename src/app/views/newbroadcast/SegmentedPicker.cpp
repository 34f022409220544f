/*
 * Builds a row of linked toggle buttons of which one is active, and reports the user's choice by
 * index. The showing_ flag separates choices made by code from those made by the user.
 */
#include "views/newbroadcast/SegmentedPicker.hpp"

#include "views/components/Accessibility.hpp"

namespace quelvo {

SegmentedPicker::SegmentedPicker(const std::string& name, const std::vector<std::string>& options,
                                 int chosen, std::function<void(int)> choose, int width)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0), choose_(std::move(choose)) {
    add_css_class("linked");
    Accessibility::label(*this, name);
    if (width > 0) set_size_request(width, -1);
    set_halign(Gtk::Align::START);
    for (std::size_t index = 0; index < options.size(); ++index) {
        auto button = std::make_unique<Gtk::ToggleButton>(options[index]);
        button->set_hexpand(true);
        if (index > 0) button->set_group(*options_.front());
        button->signal_toggled().connect([this, index] {
            // Going from 0 to 1 toggles both buttons: 0 is now inactive and is ignored, so choose_
            // runs once, with 1.
            if (showing_ || !options_[index]->get_active()) return;
            choose_(static_cast<int>(index));
        });
        append(*button);
        options_.push_back(std::move(button));
    }
    show(chosen);
}

void SegmentedPicker::show(int index) {
    showing_ = true;
    // An index outside the options, including -1, throws here.
    options_.at(static_cast<std::size_t>(index))->set_active(true);
    showing_ = false;
}

}  // namespace quelvo
