/*
 * Tests the application's stylesheet by its effect: that it parses, which label colour each button
 * variant ends up with, and that a link button adds no size to its label. The fixture starts GTK
 * and applies the theme once for the suite, and the tests then style or measure real widgets.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <vector>

#include "style/QuelvoPalette.hpp"
#include "style/QuelvoTheme.hpp"

namespace quelvo::style_test {
namespace {

// Expected colours go through the same type as the drawn ones, so "white" and a computed white
// print as the same text and can be compared.
Gdk::RGBA colour(const char* css) {
    Gdk::RGBA rgba;
    rgba.set(css);
    return rgba;
}

class QuelvoThemeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gtk_init();
        Gtk::init_gtkmm_internals();
        QuelvoTheme::apply();
    }

    // The label colour a button of these classes draws with.
    static Gdk::RGBA labelColour(const std::vector<Glib::ustring>& classes, bool enabled = true) {
        Gtk::Window window;
        Gtk::Button button("Label");
        button.add_css_class("quelvo-button");
        for (const auto& name : classes) button.add_css_class(name);
        button.set_sensitive(enabled);
        // The button is placed in a window so that its style is resolved as part of a widget tree.
        window.set_child(button);
        return button.get_style_context()->get_color();
    }
};

TEST_F(QuelvoThemeTest, TheStylesheetParsesWithoutAnError) {
    auto provider = Gtk::CssProvider::create();
    std::vector<std::string> errors;
    // Connected before loading, because parsing errors are reported while the data is being
    // loaded.
    provider->signal_parsing_error().connect(
        [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
            errors.push_back(section->to_string() + ": " + error.what());
        });
    provider->load_from_data(QuelvoTheme::stylesheet());
    // The message is evaluated only on failure, when the list holds at least one error.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(QuelvoThemeTest, EachButtonVariantTakesItsLabelColour) {
    namespace p = QuelvoPalette;
    struct Case {
        const char* name;
        std::vector<Glib::ustring> classes;
        bool enabled;
        const char* colour;
    };
    // The combined cases fix precedence: destructive wins over primary and attention, attention
    // over primary, and the disabled colour over them all.
    const Case cases[] = {
        {"secondary", {}, true, "white"},
        {"primary", {"primary"}, true, p::ink},
        {"attention on primary", {"primary", "attention"}, true, p::attention},
        {"destructive beats primary", {"primary", "destructive"}, true, p::destructive},
        {"destructive beats attention", {"attention", "destructive"}, true, p::destructive},
        {"disabled", {"primary", "destructive"}, false, p::secondaryLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelColour(c.classes, c.enabled).to_string(), colour(c.colour).to_string());
    }
}

// A link is its bare label: the button adds no padding around it, so the whole rectangle of the
// text takes the click and nothing outside it does.
TEST_F(QuelvoThemeTest, ALinkButtonIsExactlyTheSizeOfItsLabel) {
    Gtk::Window window;
    Gtk::Button link("Open recordings in the file manager");
    link.add_css_class("quelvo-link");
    window.set_child(link);
    int buttonWidth = 0, buttonHeight = 0, labelWidth = 0, labelHeight = 0, ignored = 0;
    // The -1 leaves the other dimension unconstrained, and the value kept is the natural size, not
    // the minimum.
    link.measure(Gtk::Orientation::HORIZONTAL, -1, ignored, buttonWidth, ignored, ignored);
    link.measure(Gtk::Orientation::VERTICAL, -1, ignored, buttonHeight, ignored, ignored);
    Gtk::Widget* label = link.get_child();
    label->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, labelWidth, ignored, ignored);
    label->measure(Gtk::Orientation::VERTICAL, -1, ignored, labelHeight, ignored, ignored);
    // Without this, a label measuring zero would let the equalities below pass without proving
    // anything.
    EXPECT_GT(labelWidth, 0);
    EXPECT_EQ(buttonWidth, labelWidth);
    EXPECT_EQ(buttonHeight, labelHeight);
}

}  // namespace
}  // namespace quelvo::style_test
