/*
 * Styles and assembles the widgets that sheets are made of. The functions keep no state: some
 * style a widget the caller owns, others create a managed widget that belongs to the container it
 * is put in. Text looks come from CSS classes, while alignment, wrapping and expansion are set in
 * code.
 */
#include "views/components/SheetParts.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo::SheetParts {

void styleSheet(Gtk::Box& sheet, int width) {
    sheet.add_css_class("quelvo-sheet");
    sheet.add_css_class("quelvo-body");
    // The width is a minimum, and -1 leaves the height to the content.
    sheet.set_size_request(width, -1);
}

void styleHeading(Gtk::Label& title) {
    title.add_css_class("quelvo-title-2");
    title.add_css_class("quelvo-bold");
    title.set_xalign(0);
}

void styleText(Gtk::Label& text) {
    // Without markup, characters such as "<" and "&" show as they are instead of being parsed.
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
    // Without a lifecycle object there is nothing to ask, and the call does nothing.
    if (!youtube) return;
    if (youtube->youtubeApproval().get()) {
        youtube->openYouTubeApproval();
    } else {
        youtube->requestYouTubeControl();
    }
}

Gtk::Label& text(const Glib::ustring& shown, std::initializer_list<const char*> classes) {
    auto& label = *Gtk::make_managed<Gtk::Label>(shown);
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    label.set_wrap(true);
    for (const char* name : classes) label.add_css_class(name);
    return label;
}

Gtk::Box& labeled(const Glib::ustring& title, Gtk::Widget& content) {
    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    column.set_hexpand(true);
    column.append(text(title, {"quelvo-callout", "quelvo-secondary"}));
    content.set_hexpand(true);
    column.append(content);
    return column;
}

Gtk::Entry& field(const Glib::ustring& placeholder, const Glib::ustring& name,
                  const std::string& initial, std::function<void(std::string)> edited) {
    auto& entry = *Gtk::make_managed<Gtk::Entry>();
    entry.set_placeholder_text(placeholder);
    entry.set_text(initial);
    entry.set_hexpand(true);
    Accessibility::label(entry, name);
    // Connected after the initial text is set, so filling the field does not count as an edit. The
    // handler belongs to the entry's own signal, which is why it may hold the entry by reference.
    // `edited` must hold a function, as calling an empty one throws.
    entry.signal_changed().connect(
        [&entry, edited = std::move(edited)] { edited(entry.get_text()); });
    return entry;
}

Gtk::Box& symbolLabel(const char* symbol, const Glib::ustring& shown,
                      std::initializer_list<const char*> classes) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto& icon = *Gtk::make_managed<Gtk::Image>();
    // `symbol` must not be null; an empty string leaves the icon blank.
    QuelvoSymbols::show(icon, symbol);
    row.append(icon);
    row.append(text(shown, classes));
    // The row takes the same classes as the text, so inherited properties such as the colour reach
    // the icon too.
    for (const char* name : classes) row.add_css_class(name);
    return row;
}

void page(Gtk::Box& box, int spacing) {
    box.set_orientation(Gtk::Orientation::VERTICAL);
    box.set_spacing(spacing);
    box.set_halign(Gtk::Align::FILL);
    box.set_hexpand(true);
}

}  // namespace quelvo::SheetParts
