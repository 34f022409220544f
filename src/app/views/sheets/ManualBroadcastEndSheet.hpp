#pragma once

#include <gtkmm.h>

#include <functional>

#include "model/YouTubeLifecycle.hpp"
#include "views/sheets/BroadcastSheetParts.hpp"

namespace quelvo {

class OutputControl;

// The operator's own ending of a broadcast that the program does not end: for NFHS, stop
// sending, complete the event in NFHS Console, then confirm; otherwise end the event in its
// console, then confirm, which stops sending. Follows the model while it is open.
class ManualBroadcastEndSheet : public Gtk::Box {
  public:
    // `output` stops sending and takes the operator's answer; without `youtube` the YouTube
    // actions do nothing.
    ManualBroadcastEndSheet(OutputControl& output, const BroadcastSheetParts& shown,
                            std::function<void()> openYouTubeStudio, YouTubeLifecycle* youtube);

    const Gtk::Label& heading() const { return title_; }
    const Gtk::Label& instruction() const { return instruction_; }
    Gtk::Button& stopSending() { return stop_; }
    Gtk::Button& openConsole() { return console_; }
    Gtk::Button& openStudio() { return studio_; }
    Gtk::Button& connectEnding() { return connect_; }
    Gtk::Button& notYet() { return notYet_; }
    Gtk::Button& confirm() { return confirm_; }

  private:
    void refresh();
    void connectInstead();

    OutputControl& output_;
    BroadcastSheetParts shown_;
    std::function<void()> openYouTubeStudio_;
    YouTubeLifecycle* youtube_;
    Gtk::Label title_;
    Gtk::Label instruction_;
    Gtk::Button stop_{"1 \u00B7 Stop sending to NFHS"};
    Gtk::Button console_{"2 \u00B7 Open NFHS Console"};
    Gtk::Button studio_{"Open YouTube Studio to end stream"};
    Gtk::Button connect_{"Connect YouTube ending instead\u2026"};
    Gtk::Label caution_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button notYet_{"Not yet"};
    Gtk::Button confirm_;
};

}  // namespace quelvo
