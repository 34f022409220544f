/*
 * Lets the user pick a connected organization or add another one, and shows the access view of the
 * current choice. Rows and menu both lead to setup_.select(), and setup_ answers with its changed
 * signal, which runs render(). Rows and menu are rebuilt each time, while the access view is kept
 * as long as its model stays the same. An outside lock can disable switching, and replaced widgets
 * are released only when the main loop is idle.
 */
#include "views/organizationviews/QuelvoOrganizationSetupView.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/components/SheetParts.hpp"
#include "views/organizationviews/OrganizationScopeRow.hpp"

namespace quelvo {

namespace {

// Used both to install the group and to prefix the menu's action, which GTK joins as
// organization.choose; the two must agree or the items do nothing.
constexpr const char* actionGroup = "organization";

}  // namespace

// Lays out the fixed parts and connects the signals before the first render. setup_ is built from
// request_.scopes, not from the moved-from parameter, so request_ has to be declared before it.
QuelvoOrganizationSetupView::QuelvoOrganizationSetupView(OrganizationSetupRequest request,
                                                         const OrganizationConnections& connections,
                                                         Environment environment)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      request_(std::move(request)),
      connections_(connections),
      environment_(std::move(environment)),
      setup_(request_.scopes, connections) {
    set_halign(Gtk::Align::FILL);
    set_hexpand(true);
    heading_.add_css_class("quelvo-callout");
    heading_.add_css_class("quelvo-bold");
    heading_.set_halign(Gtk::Align::START);
    append(heading_);
    append(rowsSlot_);

    addBlock_.append(divider());
    addTitle_.add_css_class("quelvo-callout");
    addTitle_.add_css_class("quelvo-bold");
    auto& space = *Gtk::make_managed<Gtk::Box>();
    space.set_hexpand(true);
    addRow_.append(addTitle_);
    addRow_.append(space);
    addRow_.append(menu_);
    addBlock_.append(addRow_);
    addBlock_.append(SheetParts::text(OrganizationSetup::administratorNote,
                                      {"quelvo-caption-1", "quelvo-secondary"}));
    append(addBlock_);
    append(divider());
    lockText_.add_css_class("quelvo-caption-1");
    lockText_.add_css_class("quelvo-secondary");
    lockText_.set_halign(Gtk::Align::START);
    lockText_.set_wrap(true);
    append(lockText_);
    append(accessSlot_);
    issue_.add_css_class("quelvo-attention");
    issue_.set_halign(Gtk::Align::START);
    issue_.set_wrap(true);
    append(issue_);

    actions_->add_action_with_parameter(
        "choose", Glib::VARIANT_TYPE_STRING, [this](const Glib::VariantBase& parameter) {
            // The cast throws on another type, so the menu targets made in menuOf() must stay
            // strings like the parameter type declared here.
            chooseFromMenu(
                Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(parameter).get());
        });
    insert_action_group(actionGroup, actions_);

    setup_.changed.connect(sigc::mem_fun(*this, &QuelvoOrganizationSetupView::render));
    if (request_.lockChanged) {
        lockChanged_ = request_.lockChanged->connect(
            sigc::mem_fun(*this, &QuelvoOrganizationSetupView::followLock));
    }
    // Appearing and disappearing follow the widget's mapping, so they can happen many times in the
    // view's life, each time it is shown or hidden.
    signal_map().connect([this] { setup_.appear(); });
    signal_unmap().connect([this] { setup_.disappear(); });
    render();
}

QuelvoOrganizationSetupView::~QuelvoOrganizationSetupView() {
    // The signal belongs to someone else and may outlive the view, so it is cut before the members
    // that followLock() uses are destroyed.
    lockChanged_.disconnect();
}

bool QuelvoOrganizationSetupView::locked() const {
    // Without a callback switching is never locked.
    return request_.switchingLocked && request_.switchingLocked();
}

void QuelvoOrganizationSetupView::chooseFromMenu(const std::string& id) {
    for (const QuelvoOrganizationScope& scope : setup_.directory().unconnectedScopes()) {
        // The id is looked up among the scopes unconnected right now; one that has since been
        // connected matches nothing and the choice is ignored.
        if (scope.id() == id) setup_.select(scope, locked());
    }
}

void QuelvoOrganizationSetupView::followLock() {
    // A signal that leaves the lock as it is shown causes no rebuild, which would replace the rows
    // for nothing.
    if (locked() != shownLocked_) render();
}

void QuelvoOrganizationSetupView::render() {
    const bool isLocked = locked();
    // Remembered for followLock(), which compares the next lock state with what is on screen.
    shownLocked_ = isLocked;
    heading_.set_text(setup_.heading());
    renderScopes(isLocked);
    const std::vector<QuelvoOrganizationScope> unconnected = setup_.directory().unconnectedScopes();
    addBlock_.set_visible(!unconnected.empty());
    addTitle_.set_text(setup_.addTitle());
    menu_.set_label(setup_.menuTitle());
    Accessibility::label(menu_, setup_.menuTitle());
    menu_.set_menu_model(menuOf(unconnected));
    menu_.set_sensitive(!isLocked);
    lockText_.set_text(setup_.lockedText());
    lockText_.set_visible(isLocked);
    renderAccess();
    issue_.set_text(setup_.issue().value_or(""));
    issue_.set_visible(setup_.issue().has_value());
    // Scheduled on each render, even when nothing was retired; clearing an empty list does no
    // harm.
    Glib::signal_idle().connect_once(
        sigc::mem_fun(*this, &QuelvoOrganizationSetupView::releaseRetired));
}

// The rows are built anew; the ones replaced may be running the press that replaced them.
void QuelvoOrganizationSetupView::renderScopes(bool isLocked) {
    if (rows_) {
        rowsSlot_.remove(*rows_);
        retired_.push_back(std::move(rows_));
    }
    rows_ = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    const std::vector<QuelvoOrganizationScope> connected = setup_.directory().connectedScopes();
    if (connected.empty()) {
        rows_->append(
            SheetParts::text(setup_.noneConnectedText(), {"quelvo-callout", "quelvo-secondary"}));
    }
    const std::string& selectedID = setup_.directory().selectedID().get();
    for (const QuelvoOrganizationScope& scope : connected) {
        // The row keeps a copy of the scope, as the list it came from ends with this call. The
        // lock is asked again at the press and not taken from isLocked.
        auto& row = *Gtk::make_managed<OrganizationScopeRow>(
            scope, scope.id() == selectedID, [this, scope] { setup_.select(scope, locked()); });
        row.set_sensitive(!isLocked);
        rows_->append(row);
    }
    rowsSlot_.append(*rows_);
}

// A new model gets a new access view, whose own choices start afresh.
void QuelvoOrganizationSetupView::renderAccess() {
    const std::shared_ptr<QuelvoOrganizationModel> shown = setup_.shownConnection();
    // An unchanged model keeps its access view, so a typed name, the chosen filter and an unfolded
    // list survive the renders caused by other changes.
    if (shown.get() == shownModel_) return;
    shownModel_ = shown.get();
    if (access_) {
        accessSlot_.remove(*access_);
        // The access view waits for the idle release like the rows, since one of its own buttons
        // may have led here.
        retired_.push_back(std::move(access_));
    }
    const std::optional<QuelvoOrganizationScope> scope = setup_.directory().selected();
    // With nothing to show the slot stays empty.
    if (!shown || !scope) return;
    access_ = std::make_unique<QuelvoOrganizationAccessView>(
        shown, *scope, connections_.main,
        QuelvoOrganizationAccessView::Options{true, request_.openRehearsal, request_.openGame,
                                              environment_.info, environment_.openURL},
        connections_.computerName);
    accessSlot_.append(*access_);
}

void QuelvoOrganizationSetupView::releaseRetired() {
    retired_.clear();
}

Glib::RefPtr<Gio::Menu> QuelvoOrganizationSetupView::menuOf(
    const std::vector<QuelvoOrganizationScope>& scopes) const {
    auto menu = Gio::Menu::create();
    for (const QuelvoOrganizationScope& scope : scopes) {
        auto item = Gio::MenuItem::create(scope.organization, "");
        // The target carries the scope's id, so one action serves every item and chooseFromMenu()
        // finds the scope by it.
        item->set_action_and_target(std::string(actionGroup) + ".choose",
                                    Glib::Variant<Glib::ustring>::create(scope.id()));
        menu->append_item(item);
    }
    return menu;
}

}  // namespace quelvo
