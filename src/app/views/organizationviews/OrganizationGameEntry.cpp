/*
 * Builds one pressable game row and holds the optional action block beneath it. The selected look
 * is fixed at construction, so a change of selection needs a new entry; only the action block can
 * be exchanged later.
 */
#include "views/organizationviews/OrganizationGameEntry.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SheetParts.hpp"
#include "views/components/TileParts.hpp"

namespace quelvo {

OrganizationGameEntry::OrganizationGameEntry(const QuelvoOrganizationGame& game, bool selected,
                                             std::function<void()> select)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0) {
    const std::string details = OrganizationAccessContent::detailLine(game);
    lines_.set_hexpand(true);
    lines_.append(SheetParts::text(game.title, {"quelvo-callout", "quelvo-bold"}));
    lines_.append(SheetParts::text(details, {"quelvo-caption-1", "quelvo-secondary"}));
    QuelvoSymbols::show(check_, "checkmark");
    check_.set_visible(selected);
    // The check is drawn for the eye only; the row's own label and selected state carry the same
    // facts for a screen reader.
    Accessibility::hidden(check_, true);
    content_.append(lines_);
    content_.append(check_);
    row_.set_child(content_);
    row_.add_css_class("quelvo-game-row");
    TileParts::mark(row_, "selected", selected);
    row_.set_hexpand(true);
    Accessibility::label(row_, game.title + ", " + details);
    Accessibility::selected(row_, selected);
    row_.signal_clicked().connect(std::move(select));
    append(row_);
}

void OrganizationGameEntry::showActions(std::unique_ptr<OrganizationGameActions> actions) {
    // The old block leaves the box before the assignment destroys it. Passing null just clears the
    // place.
    if (actions_) remove(*actions_);
    actions_ = std::move(actions);
    if (actions_) append(*actions_);
}

}  // namespace quelvo
