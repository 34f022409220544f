/*
 * Lays out a one-line button whose title is fixed at construction and whose summary, chevron and
 * accessible value are redrawn by show(). The row keeps no open or closed state of its own: a
 * click runs the action, and nothing changes here until the owner calls show().
 */
#include "views/overlays/OverlayDisclosureRow.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

namespace {

// One line, cut at the end when it does not fit.
void singleLine(Gtk::Label& label) {
    label.set_use_markup(false);
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
}

}  // namespace

// titleLabel_ is built from the member title_, as the parameter has been moved from by then; this
// relies on title_ being declared first.
OverlayDisclosureRow::OverlayDisclosureRow(std::string title, std::function<void()> action)
    : title_(std::move(title)), titleLabel_(title_) {
    add_css_class("quelvo-disclosure-row");
    add_css_class("quelvo-caption-1");
    set_hexpand(true);
    singleLine(titleLabel_);
    titleLabel_.add_css_class("quelvo-semibold");
    spacer_.set_hexpand(true);
    spacer_.set_size_request(2, -1);
    singleLine(detail_);
    detail_.add_css_class("quelvo-secondary");
    chevron_.add_css_class("quelvo-chevron");
    chevron_.add_css_class("quelvo-secondary");
    content_.append(titleLabel_);
    content_.append(spacer_);
    content_.append(detail_);
    content_.append(chevron_);
    set_child(content_);
    Accessibility::label(*this, title_ + " placement");
    Accessibility::hint(*this, hintText);
    signal_clicked().connect(std::move(action));
    show("", false);
}

void OverlayDisclosureRow::show(const std::string& detail, bool expanded) {
    WidgetUpdates::wholeInTooltip(detail_, detail);
    QuelvoSymbols::show(chevron_, expanded ? "chevron.up" : "chevron.down");
    TileParts::mark(*this, "expanded", expanded);
    // Given as one value: detail "Hidden" with expanded false becomes "Hidden, collapsed".
    Accessibility::value(*this, detail + ", " + (expanded ? "expanded" : "collapsed"));
}

}  // namespace quelvo
