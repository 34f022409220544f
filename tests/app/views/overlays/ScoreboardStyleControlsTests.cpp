/*
 * Drives a style menu through its actions and its menu model, then checks what a choice leaves
 * behind: the label and checked entry on the view, the scoreboards sent to the engine and the JSON
 * map stored per sport. The fixture's base supplies the harness and the view. Where a test needs a
 * stored value or a loaded game, it sets those up before present(), so the first label already
 * reflects them.
 */
#include "../OverlayViewTest.hpp"
#include "views/overlays/ScoreboardStyleControls.hpp"

namespace quelvo::window_test {
namespace {

class ScoreboardStyleControlsTest : public OverlayViewTest<ScoreboardStyleControls> {
  protected:
    ScoreboardStyleControls& present() { return presentOver(harness.model().content()); }
    // Goes through the action with a string parameter rather than a menu entry, so names the menu
    // does not offer, such as "Neon", can be tried too.
    void choose(const std::string& raw) {
        view->activate_action(ScoreboardStyleControls::styleAction,
                              Glib::Variant<Glib::ustring>::create(raw));
    }
    std::string storedStyles() {
        // A key that was never written dumps as "null", which keeps it apart from a map that was
        // emptied, "{}".
        return stored().value("quelvo.scoreboardStylesBySport", nlohmann::json()).dump();
    }
    // Each item's label, with "|" between the menu's sections.
    std::vector<std::string> items() {
        std::vector<std::string> labels;
        auto menu = view->menu().get_menu_model();
        for (int section = 0; section < menu->get_n_items(); ++section) {
            if (section > 0) labels.push_back("|");
            // Expects each top-level item to be a section, since the entries are read through its
            // section link.
            auto items = menu->get_item_link(section, Gio::MenuModel::Link::SECTION);
            for (int item = 0; item < items->get_n_items(); ++item) {
                const auto label = items->get_item_attribute(item, Gio::MenuModel::Attribute::LABEL,
                                                             Glib::VARIANT_TYPE_STRING);
                labels.push_back(
                    Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get());
            }
        }
        return labels;
    }
};

TEST_F(ScoreboardStyleControlsTest, TheMenuListsTheLooksThenTheSportsDefaults) {
    present();
    EXPECT_EQ(items(),
              (std::vector<std::string>{"Quelvo Classic", "Quelvo SportsTV", "Quelvo Clear",
                                        "Quelvo Compact", "|", "Use sport defaults"}));
    EXPECT_EQ(view->menu().get_label(), "Quelvo Classic");
    EXPECT_EQ(view->checkedStyle(), "classic");
    EXPECT_EQ(
        accessibleMismatch(view->menu(), Gtk::Accessible::Property::LABEL, "Scoreboard style"), "");
    screenshot(*view, "scoreboard-style-classic");
}

TEST_F(ScoreboardStyleControlsTest, AChoiceIsStoredForTheSportAndTheCurrentOneIsSentAgain) {
    harness.loadCode("12345");
    present();
    EXPECT_EQ(view->menu().get_label(), "Quelvo SportsTV");
    // Counted after loading and presenting, so boards sent on the way here do not blur the
    // differences below.
    const std::size_t boards = sent("setScoreboard");
    choose("clear");
    EXPECT_EQ(sent("setScoreboard"), boards + 1);
    EXPECT_EQ(harness.engine->lastBoard->style, ScoreboardStyle::clear);
    EXPECT_EQ(view->menu().get_label(), "Quelvo Clear");
    EXPECT_EQ(view->checkedStyle(), "clear");
    EXPECT_EQ(storedStyles(), R"({"basketball":"clear"})");
    // Choosing the current style again sends another board, while the stored map stays as it was.
    choose("clear");
    EXPECT_EQ(sent("setScoreboard"), boards + 2);
    EXPECT_EQ(storedStyles(), R"({"basketball":"clear"})");

    // Going back to the default removes the sport's entry instead of storing "sportsTV" under it.
    view->activate_action(ScoreboardStyleControls::defaultsAction);
    EXPECT_EQ(view->menu().get_label(), "Quelvo SportsTV");
    EXPECT_EQ(view->checkedStyle(), "sportsTV");
    EXPECT_EQ(storedStyles(), "{}");
}

TEST_F(ScoreboardStyleControlsTest, AnUnknownStoredNameReadsAsTheSportsDefault) {
    harness.defaults->setDictionary("quelvo.scoreboardStylesBySport", {{"basketball", "Neon"}});
    harness.loadCode("12345");
    present();
    EXPECT_EQ(view->menu().get_label(), "Quelvo SportsTV");
    EXPECT_EQ(view->checkedStyle(), "sportsTV");
    // A name that is no style is never chosen.
    const std::size_t boards = sent("setScoreboard");
    choose("Neon");
    EXPECT_EQ(sent("setScoreboard"), boards);
    EXPECT_EQ(view->checkedStyle(), "sportsTV");
}

TEST_F(ScoreboardStyleControlsTest, AStoredMapOfAnotherKindReadsAsNoChoice) {
    // A plain string sits where a map is expected; the choice below replaces it with an object.
    harness.defaults->setString("quelvo.scoreboardStylesBySport", "compact");
    harness.loadCode("12345");
    present();
    EXPECT_EQ(view->menu().get_label(), "Quelvo SportsTV");
    choose("compact");
    EXPECT_EQ(storedStyles(), R"({"basketball":"compact"})");
}

}  // namespace
}  // namespace quelvo::window_test
