#pragma once

#include <gtkmm.h>

#include <functional>

#include "views/sheets/ReviewPanel.hpp"

namespace quelvo {

// The content of the "Game files" sheet: its title, "Done", and the review panel on a card in a
// scrolling area. The presenter supplies `dismiss`.
class GameFilesSheet : public Gtk::Box {
  public:
    GameFilesSheet(RecordingList& recordings, ReviewPanel::Reveal reveal,
                   std::function<void()> dismiss);

    Gtk::Button& done() { return done_; }
    ReviewPanel& review() { return review_; }

  private:
    std::function<void()> dismiss_;
    Gtk::Button done_{"Done"};
    Gtk::ScrolledWindow scroller_;
    ReviewPanel review_;
};

}  // namespace quelvo
