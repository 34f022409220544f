#pragma once

#include <gtkmm.h>

#include <functional>

#include "model/QuelvoModel.hpp"

namespace quelvo {

// One line on the recording disk: its free space, orange when short, and the "Storage" link.
class StorageSummaryRow final : public Gtk::Box {
  public:
    StorageSummaryRow(QuelvoModel& model, std::function<void()> open);

  private:
    void refresh();

    QuelvoModel& model_;
    Gtk::Image icon_;
    Gtk::Label space_;
    Gtk::Box spacer_;
    Gtk::Button storage_{"Storage"};
};

}  // namespace quelvo
