#pragma once

#include <gtkmm.h>

#include <functional>

#include "model/presentation/BroadcastConfirmation.hpp"
#include "views/components/SheetPresenter.hpp"

namespace quelvo {

// A modal confirmation over the main window: its title, its message and two buttons. Escape
// and closing the window answer as the cancelling button does; the answer comes once.
class ConfirmationDialog : public Gtk::Window {
  public:
    // `answered` gets true for the confirming button.
    ConfirmationDialog(const BroadcastConfirmation& words, std::function<void(bool)> answered);

    // The dialog as a presenter opens it: its words taken from `words` at that moment, and
    // `confirmed` run after it closed on the confirming button.
    static SheetPresenter::Open opener(std::function<BroadcastConfirmation()> words,
                                       std::function<void()> confirmed);

    Gtk::Button& confirmButton() { return confirm_; }
    Gtk::Button& cancelButton() { return cancel_; }
    const Gtk::Label& heading() const { return title_; }
    const Gtk::Label& message() const { return message_; }

  private:
    void answer(bool confirmed);

    std::function<void(bool)> answered_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Label title_;
    Gtk::Label message_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button cancel_;
    Gtk::Button confirm_;
};

}  // namespace quelvo
