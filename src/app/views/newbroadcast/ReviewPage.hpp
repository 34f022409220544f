#pragma once

#include <gtkmm.h>

#include "model/NewBroadcastFlow.hpp"

namespace quelvo {

// "Ready to prepare": the draft as typed, row by row, before the broadcast is made.
class ReviewPage : public Gtk::Box {
  public:
    explicit ReviewPage(NewBroadcastFlow& flow);
};

}  // namespace quelvo
