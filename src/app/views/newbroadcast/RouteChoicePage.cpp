/*
 * Turns each way of starting into one call on the flow: a card chooses a route, and a menu entry
 * chooses a saved game. Cards and entries are laid out once, in the constructor; later changes
 * only update whether the create card can be used.
 */
#include "views/newbroadcast/RouteChoicePage.hpp"

#include "base/LinuxPlaces.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

using Route = NewBroadcastFlow::Route;

RouteChoicePage::RouteChoicePage(NewBroadcastFlow& flow)
    : flow_(flow),
      code_("Use a game code", "Load your game, scoreboard and broadcast destination.", "number",
            [&flow] { flow.choose(Route::code); }),
      organization_("Zorvanta School or Team", "Bring in a game prepared in Zorvanta.", "person.3",
                    [&flow] { flow.choose(Route::organization); }),
      create_("Create broadcast", "A game, celebration or anything worth sharing.",
              "plus.rectangle", [&flow] { flow.choose(Route::create); }) {
    SheetParts::page(*this, 12);
    append(SheetParts::text("How would you like to begin?", {"quelvo-headline"}));
    append(code_);
    append(organization_);
    // The card exists as a member even when it is not shown, so refresh can set it without a
    // check.
    if (flow.createCardShown()) append(create_);
    const std::vector<NewBroadcastFlow::SavedGameEntry> saved = flow.savedGameEntries();
    // With no saved games, neither the menu nor its note is added.
    if (!saved.empty()) {
        menu_.set_label("Resume local scoring\u2026");
        menu_.set_halign(Gtk::Align::START);
        Accessibility::label(menu_, "Resume local scoring\u2026");
        for (const auto& entry : saved) {
            auto& button = *Gtk::make_managed<Gtk::Button>(entry.label);
            button.add_css_class("flat");
            // The id is copied because the entry belongs to a local list that ends with the
            // constructor.
            button.signal_clicked().connect([this, id = entry.id] {
                // Closed first, since choosing a game can lead the sheet to replace this page.
                popover_.popdown();
                flow_.chooseSavedGame(id);
            });
            list_.append(button);
            // A plain pointer for access in order; the list box keeps the button alive.
            entries_.push_back(&button);
        }
        popover_.set_child(list_);
        menu_.set_popover(popover_);
        append(menu_);
        append(SheetParts::text("Saved scores reopen on " + linuxPlaces::thisComputer +
                                    ". Streaming keys are never saved.",
                                {"quelvo-caption-1", "quelvo-secondary"}));
    }
    flow.changed.connect(sigc::mem_fun(*this, &RouteChoicePage::refresh));
    refresh();
}

void RouteChoicePage::refresh() {
    create_.set_sensitive(flow_.createCardEnabled());
}

}  // namespace quelvo
