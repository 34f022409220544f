/*
 * Lets the operator pick School or Team and shows a setup view made by the given factory for that
 * kind. The picker only tells the flow; the flow's change then leads followKind to rebuild the
 * view if the kind really differs. The setup view reports back to the flow through callbacks, not
 * through this page.
 */
#include "views/newbroadcast/OrganizationPage.hpp"

#include "views/components/QuelvoCard.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

OrganizationPage::OrganizationPage(NewBroadcastFlow& flow, OrganizationSetupFactory setup)
    : flow_(flow),
      setup_(std::move(setup)),
      kind_(
          "Organization", {"School", "Team"}, flow.school() ? 0 : 1,
          [&flow](int index) { flow.setSchool(index == 0); }, 280),
      shownSchool_(flow.school()) {
    SheetParts::page(*this, 18);
    append(SheetParts::text("Connect your Zorvanta game", {"quelvo-headline"}));
    append(kind_);
    append(setupArea_);
    auto& useCode = *Gtk::make_managed<Gtk::Button>("Have a game code? Use a code instead");
    useCode.add_css_class("quelvo-link");
    useCode.set_halign(Gtk::Align::START);
    useCode.signal_clicked().connect([&flow] { flow.choose(NewBroadcastFlow::Route::code); });
    append(useCode);
    // Looks at the scopes of both kinds together, once, while the page is built.
    if (flow.organizationScopes().empty()) {
        append(SheetParts::symbolLabel("info.circle",
                                       "School and Team connections are not enabled in this build.",
                                       {"quelvo-callout", "quelvo-secondary"}));
    }
    rebuildSetup();
    flow.changed.connect(sigc::mem_fun(*this, &OrganizationPage::followKind));
}

void OrganizationPage::followKind() {
    // Other changes of the flow must not rebuild, or the setup view would lose its state.
    if (flow_.school() != shownSchool_) rebuildSetup();
}

// The setup view's identity follows the kind: switching builds a new one with its own state.
void OrganizationPage::rebuildSetup() {
    // Recorded before the early return below, so a kind without a view is not rebuilt on every
    // change.
    shownSchool_ = flow_.school();
    while (Gtk::Widget* child = setupArea_.get_first_child()) setupArea_.remove(*child);
    if (setupView_) {
        // Its own handler may be the one that switched the kind.
        Glib::signal_idle().connect_once(
            [held = std::shared_ptr<Gtk::Widget>(std::move(setupView_))] {});
    }
    std::vector<QuelvoOrganizationScope> scopes = flow_.scopesOfChosenKind();
    if (scopes.empty() || !setup_) return;
    // The callbacks capture the flow and not this page, so they depend on the flow's lifetime
    // alone.
    NewBroadcastFlow& flow = flow_;
    setupView_ =
        setup_({std::move(scopes), [&flow] { return flow.switchingLocked(); }, &flow.changed,
                [&flow](const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game) {
                    flow.openGame(scope, game);
                },
                [&flow] { flow.openRehearsal(); }});
    // The factory may return nothing; the area then stays empty, without a divider.
    if (!setupView_) return;
    setupArea_.append(*setupView_);
    setupArea_.append(divider());
}

}  // namespace quelvo
