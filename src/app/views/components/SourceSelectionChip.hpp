#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

namespace quelvo {

// One choice of an input: a rounded chip with its name, marked with a check while chosen, or
// with a warning while it stands for a chosen device that is gone. Dimmed and still while its
// parent is insensitive. The name is outside text and shown as it is.
class SourceSelectionChip : public Gtk::Button {
  public:
    struct Look {
        std::string name;
        bool selected = false;
        bool unavailable = false;
        bool operator==(const Look&) const = default;
    };

    // `label` names the input; it begins the chip's accessible label.
    SourceSelectionChip(std::string label, std::function<void()> action);

    void show(const Look& look);
    const Look& look() const { return look_; }
    const Gtk::Label& text() const { return text_; }
    const Gtk::Image& mark() const { return mark_; }

  private:
    std::string label_;
    Look look_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Image mark_;
    Gtk::Label text_;
};

}  // namespace quelvo
