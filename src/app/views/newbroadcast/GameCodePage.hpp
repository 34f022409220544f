#pragma once

#include <gtkmm.h>

#include <memory>

#include "model/NewBroadcastFlow.hpp"
#include "views/components/ClipboardWriter.hpp"
#include "views/components/StatusInfoButton.hpp"

namespace quelvo {

class BroadcastState;
class GameLoading;

// "Have a game code?": the five-digit code field bound to the model's code, and Load Game.
class GameCodePage : public Gtk::Box {
  public:
    GameCodePage(NewBroadcastFlow& flow, BroadcastState& broadcast, const GameLoading& loading,
                 ClipboardWriter clipboard);

    Gtk::Entry& codeField() { return code_; }
    Gtk::Button& loadButton() { return load_; }
    Gtk::Box& row() { return row_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    BroadcastState& broadcast_;
    const GameLoading& loading_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 10};
    Gtk::Entry code_;
    Gtk::Button load_;
    std::unique_ptr<StatusInfoButton> sample_;
};

}  // namespace quelvo
