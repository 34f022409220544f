#include "views/components/ModalSheet.hpp"

#include "views/components/EscapeKey.hpp"

namespace quelvo {

namespace {

// The first label in tree order below `widget`.
Gtk::Label* firstLabel(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label;
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling()) {
        if (Gtk::Label* label = firstLabel(*child)) return label;
    }
    return nullptr;
}

}  // namespace

ModalSheet::ModalSheet(std::unique_ptr<Gtk::Widget> content) : content_(std::move(content)) {
    set_modal(true);
    set_hide_on_close(true);
    set_resizable(false);
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    set_child(*content_);
    onEscape(*this, [this] { close(); });
    followHeading();
}

// A heading that changes with the sheet's state retitles the window.
void ModalSheet::followHeading() {
    heading_ = firstLabel(*content_);
    if (!heading_) return;
    const auto retitle = [this] { set_title(heading_->get_text()); };
    heading_->property_label().signal_changed().connect(retitle);
    retitle();
}

}  // namespace quelvo
