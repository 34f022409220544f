/*
 * Offers the scoreboard styles as a radio menu on a string action, with a separate entry for the
 * sport's defaults. Each style item carries its raw value as the target; choose turns that string
 * back into a style and passes it to the model. The model's notifications then lead to refresh,
 * which moves the checkmark and renames the button, so both follow the model and not the click.
 */
#include "views/overlays/ScoreboardStyleControls.hpp"

#include <string>

#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

namespace {

Glib::RefPtr<Gio::Menu> styleMenu() {
    auto styles = Gio::Menu::create();
    for (ScoreboardStyle style : allScoreboardStyles) {
        auto item = Gio::MenuItem::create(std::string(title(style)), "");
        // The target has to be a string like the action's state: the item whose target equals the
        // state is drawn as checked.
        item->set_action_and_target(
            ScoreboardStyleControls::styleAction,
            Glib::Variant<Glib::ustring>::create(std::string(rawValue(style))));
        styles->append_item(item);
    }
    auto defaults = Gio::Menu::create();
    defaults->append(ScoreboardStyleControls::defaultsTitle,
                     ScoreboardStyleControls::defaultsAction);
    auto menu = Gio::Menu::create();
    menu->append_section(styles);
    menu->append_section(defaults);
    return menu;
}

}  // namespace

ScoreboardStyleControls::ScoreboardStyleControls(ContentControls& content)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8), content_(content) {
    label_.add_css_class("quelvo-caption-1");
    spacer_.set_hexpand(true);
    spacer_.set_size_request(4, -1);
    menu_.add_css_class("quelvo-caption-1");
    menu_.set_hexpand(false);
    menu_.set_halign(Gtk::Align::END);
    menu_.set_menu_model(styleMenu());
    Accessibility::label(menu_, "Scoreboard style");
    append(label_);
    append(spacer_);
    append(menu_);

    // The state only draws the checkmark: the model is told on every activation, so the current
    // style chosen again is stored and sent again, and a state set from the model tells nobody.
    auto actions = Gio::SimpleActionGroup::create();
    style_ = Gio::SimpleAction::create_radio_string("style", "");
    style_->signal_activate().connect(sigc::mem_fun(*this, &ScoreboardStyleControls::choose));
    actions->add_action(style_);
    actions->add_action("defaults", [this] { content_.useSportScoreboardDefaults(); });
    // The group name becomes the prefix of its actions: "scoreboard" and "style" give the
    // "scoreboard.style" that the menu items name.
    insert_action_group(actionGroup, actions);

    refreshOn(sigc::mem_fun(*this, &ScoreboardStyleControls::refresh), content.scoreboard());
    content.scoreboardPreferencesChanged.connect(
        sigc::mem_fun(*this, &ScoreboardStyleControls::refresh));
    // Sets the first checkmark and button text; style_ must exist by now.
    refresh();
}

Glib::ustring ScoreboardStyleControls::checkedStyle() const {
    // The cast throws if the type differs, so whatever sets the state must store a string variant,
    // as refresh does.
    return Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(
               style_->get_state_variant())
        .get();
}

void ScoreboardStyleControls::choose(const Glib::VariantBase& parameter) {
    const auto raw = Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(parameter).get();
    // A string that names no style is ignored.
    if (auto style = scoreboardStyle(raw.raw())) content_.setScoreboardStyle(*style);
}

void ScoreboardStyleControls::refresh() {
    const ScoreboardStyle style = content_.scoreboardStyle();
    const std::string raw(rawValue(style));
    // Writing only on a difference leaves the menu and button alone when the scoreboard changed in
    // some other way.
    if (checkedStyle().raw() != raw) style_->set_state(Glib::Variant<Glib::ustring>::create(raw));
    const std::string label(title(style));
    if (menu_.get_label().raw() != label) menu_.set_label(label);
}

}  // namespace quelvo
