#include "views/components/SheetParts.hpp"

namespace quelvo::SheetParts {

void styleSheet(Gtk::Box& sheet, int width) {
    sheet.add_css_class("quelvo-sheet");
    sheet.add_css_class("quelvo-body");
    sheet.set_size_request(width, -1);
}

void styleHeading(Gtk::Label& title) {
    title.add_css_class("quelvo-title-2");
    title.add_css_class("quelvo-bold");
    title.set_xalign(0);
}

void styleText(Gtk::Label& text) {
    text.set_use_markup(false);
    text.set_wrap(true);
    text.set_xalign(0);
    text.set_max_width_chars(50);
}

void fillRow(Gtk::Box& row, Gtk::Widget& leading, Gtk::Widget& trailing) {
    auto& space = *Gtk::make_managed<Gtk::Box>();
    space.set_hexpand(true);
    row.append(leading);
    row.append(space);
    row.append(trailing);
}

void connectYouTubeEnding(YouTubeLifecycle* youtube) {
    if (!youtube) return;
    if (youtube->youtubeApproval().get()) {
        youtube->openYouTubeApproval();
    } else {
        youtube->requestYouTubeControl();
    }
}

}  // namespace quelvo::SheetParts
