/*
 * Sets up a modal, fixed-size window that closing hides rather than destroys, so it can be
 * presented again with its content.
 */
#include "window/ModalSheet.hpp"

#include "style/EscapeKey.hpp"

namespace quelvo {

ModalSheet::ModalSheet(std::unique_ptr<Gtk::Widget> content) : content_(std::move(content)) {
    set_modal(true);
    set_hide_on_close(true);
    set_resizable(false);
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    set_child(*content_);
    onEscape(*this, [this] { close(); });
}

}  // namespace quelvo
