/*
 * Lays out one broadcast's tile from values read at construction; the row does not keep the
 * broadcast itself. Afterwards `update` pushes the tick and its sensitivity in, while the
 * operator's clicks go out through the two callbacks. Protection is fixed when the row is built,
 * so a change of it needs a new row. Both callbacks must be set, since calling an empty
 * `std::function` throws.
 */
#include "views/storage/StoredBroadcastRow.hpp"

#include "base/LocalDateText.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "views/components/StorageStyle.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

StoredBroadcastRow::StoredBroadcastRow(const StoredBroadcast& broadcast, Actions actions)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12),
      protected_(!broadcast.canTrash()),
      actions_(std::move(actions)) {
    add_css_class("quelvo-tile");
    set_valign(Gtk::Align::START);
    // Padding inside the tile: the children keep 12 points from its edges.
    tick_.set_margin_start(12);
    tick_.set_margin_top(12);
    tick_.set_valign(Gtk::Align::START);
    const std::string name = "Select " + broadcast.title;
    gtk_accessible_update_property(GTK_ACCESSIBLE(tick_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    tick_.signal_toggled().connect([this] {
        // `set_active` in `update` also emits this signal when the value changes. The flag keeps
        // such a change from being reported as the operator's own tick.
        if (!updating_) actions_.ticked(tick_.get_active());
    });

    WidgetUpdates::wholeInTooltip(title_, broadcast.title);
    title_.add_css_class("quelvo-body");
    title_.add_css_class("quelvo-bold");
    // The two-line limit takes effect only with wrapping and ellipsizing both on.
    title_.set_wrap(true);
    title_.set_lines(2);
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    title_.set_xalign(0);
    detail_.set_text(abbreviatedLocalDateTime(broadcast.createdAt) + " · " +
                     RecordingStorageSpace::format(broadcast.bytes));
    detail_.add_css_class("quelvo-caption-1");
    StorageStyle::tint(detail_, StorageStyle::Tint::secondary);
    detail_.set_xalign(0);
    text_.set_margin_top(12);
    text_.set_margin_bottom(12);
    text_.append(title_);
    text_.append(detail_);
    // The reason label joins the column only when there is a reason, so other rows have no empty
    // third line.
    if (broadcast.protectedReason) {
        reason_.set_text(*broadcast.protectedReason);
        reason_.add_css_class("quelvo-caption-1");
        StorageStyle::tint(reason_, StorageStyle::Tint::attention);
        reason_.set_xalign(0);
        text_.append(reason_);
    }

    // The empty box takes the spare width and pushes the link to the right edge.
    spacer_.set_hexpand(true);
    showFiles_.add_css_class("quelvo-link");
    showFiles_.set_valign(Gtk::Align::START);
    showFiles_.set_margin_top(12);
    showFiles_.set_margin_end(12);
    showFiles_.signal_clicked().connect([this] { actions_.showFiles(); });

    append(tick_);
    append(text_);
    append(spacer_);
    append(showFiles_);
}

void StoredBroadcastRow::update(bool ticked, bool tickable) {
    // A protected entry is never part of the selection, so it never shows ticked.
    updating_ = true;
    tick_.set_active(ticked && !protected_);
    updating_ = false;
    tick_.set_sensitive(tickable && !protected_);
}

}  // namespace quelvo
