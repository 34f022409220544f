#pragma once

#include <gtkmm.h>

#include <optional>

#include "views/workspace/LiveChip.hpp"

namespace quelvo {

// The header's capsule: a dot, the label and the elapsed time, red while live, else orange.
class LiveStatusChip : public Gtk::Box {
  public:
    LiveStatusChip();
    // Hidden for none.
    void show(const std::optional<LiveChip>& chip);

    const Gtk::Label& label() const { return label_; }
    const Gtk::Label& counter() const { return counter_; }

  private:
    Gtk::Box dot_;
    Gtk::Label label_;
    Gtk::Label counter_;
};

}  // namespace quelvo
