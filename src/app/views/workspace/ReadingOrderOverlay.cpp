/*
 * Replaces GtkOverlay's focus handler for this type so that Tab walks the listed regions in order.
 * classInit() saves the overlay's own handler, focus() falls back to it for other directions or an
 * empty list, and moveFocus() does the walking.
 */
#include "views/workspace/ReadingOrderOverlay.hpp"

namespace quelvo {

namespace {

gboolean (*overlayFocus)(GtkWidget*, GtkDirectionType) = nullptr;

}  // namespace

ReadingOrderOverlay::ReadingOrderOverlay()
    : Glib::ObjectBase("QuelvoReadingOrderOverlay"), Glib::ExtraClassInit(classInit) {}

void ReadingOrderOverlay::classInit(void* klass, void*) {
    auto* widgetClass = static_cast<GtkWidgetClass*>(klass);
    // Peeking suffices: GtkOverlay's class is already loaded while a type derived from it is being
    // initialised.
    overlayFocus = GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_OVERLAY))->focus;
    widgetClass->focus = &ReadingOrderOverlay::focus;
}

gboolean ReadingOrderOverlay::focus(GtkWidget* widget, GtkDirectionType direction) {
    auto* self = dynamic_cast<ReadingOrderOverlay*>(Glib::wrap(widget));
    const bool tab = direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD;
    if (!self || !tab || self->regions_.empty()) return overlayFocus(widget, direction);
    return self->moveFocus(direction);
}

std::size_t ReadingOrderOverlay::focusedRegion() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_root());
    const Gtk::Widget* focus = window ? window->get_focus() : nullptr;
    for (std::size_t index = 0; focus && index < regions_.size(); ++index) {
        if (focus == regions_[index] || focus->is_ancestor(*regions_[index])) return index;
    }
    // One past the end stands for focus outside the regions, or no focus.
    return regions_.size();
}

// Within the focused region first, then on through the next regions that take the focus.
bool ReadingOrderOverlay::moveFocus(GtkDirectionType direction) {
    const auto gtkDirection = static_cast<Gtk::DirectionType>(direction);
    const bool forward = direction == GTK_DIR_TAB_FORWARD;
    const auto count = static_cast<std::ptrdiff_t>(regions_.size());
    auto index = static_cast<std::ptrdiff_t>(focusedRegion());
    if (index < count) {
        if (regions_[std::size_t(index)]->child_focus(gtkDirection)) return true;
        // The region has no further stop this way. From region 1 of 5, forward tries 2, 3 and 4,
        // backward tries 0.
        index += forward ? 1 : -1;
    } else {
        index = forward ? 0 : count - 1;
    }
    for (; index >= 0 && index < count; index += forward ? 1 : -1) {
        Gtk::Widget& region = *regions_[std::size_t(index)];
        if (region.is_drawable() && region.child_focus(gtkDirection)) return true;
    }
    // False tells GTK to carry the focus on beyond the overlay.
    return false;
}

}  // namespace quelvo
