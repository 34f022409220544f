/*
 * Builds the pressable row for one organization from an icon, its name and a check. Selection is
 * fixed at construction, so the owner replaces the row to change it, and a press only runs the
 * given callback.
 */
#include "views/organizationviews/OrganizationScopeRow.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"

namespace quelvo {

OrganizationScopeRow::OrganizationScopeRow(const QuelvoOrganizationScope& scope, bool selected,
                                           std::function<void()> choose)
    : name_(scope.organization) {
    add_css_class("quelvo-scope-row");
    TileParts::mark(*this, "selected", selected);
    set_hexpand(true);
    QuelvoSymbols::show(symbol_, "building.2");
    // Both images are hidden from assistive technology, which gets the name and the selected state
    // from the button itself.
    Accessibility::hidden(symbol_, true);
    name_.set_hexpand(true);
    name_.set_xalign(0);
    QuelvoSymbols::show(check_, "checkmark");
    check_.set_visible(selected);
    Accessibility::hidden(check_, true);
    content_.append(symbol_);
    content_.append(name_);
    content_.append(check_);
    set_child(content_);
    Accessibility::label(*this, scope.organization);
    Accessibility::selected(*this, selected);
    signal_clicked().connect(std::move(choose));
}

}  // namespace quelvo
