#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>

#include "views/components/ClipboardWriter.hpp"

namespace quelvo {

// The small "i" button beside a status item: it opens the item's note in a popover with a
// button that copies the note.
class StatusInfoButton : public Gtk::Box {
  public:
    StatusInfoButton(std::string title, std::string message, ClipboardWriter clipboard);
    ~StatusInfoButton() override;

    // A changed note shows at once and is the one copied next.
    void setMessage(const std::string& message);

    Gtk::Button& button() { return button_; }
    Gtk::Popover& popover() { return popover_; }
    Gtk::Button& copyButton() { return copy_; }
    const Gtk::Label& note() const { return note_; }
    bool presented() const { return popover_.get_visible(); }
    bool copied() const { return copied_; }

  private:
    void togglePresented();
    void copyNote();
    void setCopied(bool copied);

    std::string title_;
    std::string message_;
    ClipboardWriter clipboard_;
    bool copied_ = false;
    Gtk::Button button_;
    Gtk::Popover popover_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Label note_;
    Gtk::Button copy_;
    // Answers of the clipboard that arrive after the button is gone change nothing.
    std::shared_ptr<StatusInfoButton*> self_;
};

}  // namespace quelvo
