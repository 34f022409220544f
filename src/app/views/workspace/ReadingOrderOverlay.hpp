#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm.h>

#include <vector>

namespace quelvo {

// An overlay whose Tab order goes through the given regions in turn, wherever each lies: a
// column laid over a scrolling area can come between two rows inside it, as the operator reads.
// Other keys move the focus as in any overlay.
class ReadingOrderOverlay : public Glib::ExtraClassInit, public Gtk::Overlay {
  public:
    ReadingOrderOverlay();

    void setReadingOrder(std::vector<Gtk::Widget*> regions) { regions_ = std::move(regions); }

  private:
    static void classInit(void* klass, void* data);
    static gboolean focus(GtkWidget* widget, GtkDirectionType direction);
    bool moveFocus(GtkDirectionType direction);
    // The index of the region that holds the keyboard focus; regions_.size() for none.
    std::size_t focusedRegion() const;

    std::vector<Gtk::Widget*> regions_;
};

}  // namespace quelvo
