#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

namespace quelvo {

// The header of one overlay's placement editor: the overlay's name, a summary of where it is
// and a chevron. A click only calls the action; the owner opens or closes the editor and
// shows the row again.
class OverlayDisclosureRow : public Gtk::Button {
  public:
    static constexpr const char* hintText =
        "Show or hide placement controls. Does not change the broadcast.";

    OverlayDisclosureRow(std::string title, std::function<void()> action);

    void show(const std::string& detail, bool expanded);
    const Gtk::Label& detail() const { return detail_; }
    Gtk::Image& chevron() { return chevron_; }

  private:
    std::string title_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label titleLabel_;
    Gtk::Box spacer_;
    Gtk::Label detail_;
    Gtk::Image chevron_;
};

}  // namespace quelvo
