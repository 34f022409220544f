#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "views/components/QuelvoTheme.hpp"

namespace quelvo::style_test {
namespace {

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
        window.set_child(button);
        return button.get_style_context()->get_color();
    }
};

TEST_F(QuelvoThemeTest, TheStylesheetParsesWithoutAnError) {
    auto provider = Gtk::CssProvider::create();
    std::vector<std::string> errors;
    provider->signal_parsing_error().connect(
        [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
            errors.push_back(section->to_string() + ": " + error.what());
        });
    provider->load_from_data(std::string(QuelvoTheme::stylesheet()));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The names after "@" in a stylesheet, but the "@define" of its own definitions. Scanned by hand:
// GCC 12 under AddressSanitizer warns inside std::regex.
std::vector<std::string> colourNamesUsedIn(std::string_view text) {
    const auto partOfName = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    std::vector<std::string> names;
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && partOfName(text[end])) ++end;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        if (!name.empty() && name != "define") names.emplace_back(name);
    }
    return names;
}

// GTK reads a colour name it does not know as no error: the rule just draws nothing.
TEST_F(QuelvoThemeTest, EveryColourNameTheStylesheetUsesIsDefined) {
    const std::vector<std::string> used = colourNamesUsedIn(QuelvoTheme::stylesheet());
    for (const std::string& name : used) {
        SCOPED_TRACE(name);
        view_test::themeColour(name);
    }
    EXPECT_FALSE(used.empty());
}

TEST_F(QuelvoThemeTest, EachButtonVariantTakesItsLabelColour) {
    using view_test::themeColour;
    struct Case {
        const char* name;
        std::vector<Glib::ustring> classes;
        bool enabled;
        Gdk::RGBA colour;
    };
    const Case cases[] = {
        {"secondary", {}, true, colour("white")},
        {"primary", {"primary"}, true, themeColour("quelvo_ink")},
        {"attention on primary", {"primary", "attention"}, true, themeColour("quelvo_attention")},
        {"destructive beats primary",
         {"primary", "destructive"},
         true,
         themeColour("quelvo_destructive")},
        {"destructive beats attention",
         {"attention", "destructive"},
         true,
         themeColour("quelvo_destructive")},
        {"disabled", {"primary", "destructive"}, false, themeColour("quelvo_secondary_label")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelColour(c.classes, c.enabled).to_string(), c.colour.to_string());
    }
}

struct Rgba {
    double red, green, blue, alpha;
};

void expectColour(const Gdk::RGBA& colour, const Rgba& expected) {
    EXPECT_NEAR(colour.get_red(), expected.red, 1e-6);
    EXPECT_NEAR(colour.get_green(), expected.green, 1e-6);
    EXPECT_NEAR(colour.get_blue(), expected.blue, 1e-6);
    EXPECT_NEAR(colour.get_alpha(), expected.alpha, 1e-6);
}

// Not rounded to eight bits: the accent is 0.18/0.64/0.88, not 46/163/224.
TEST_F(QuelvoThemeTest, ThePaletteAndTheStylesheetKeepTheExactColours) {
    using view_test::themeColour;
    const Rgba action{0.18, 0.64, 0.88, 1}, ink{0.035, 0.06, 0.10, 1};
    expectColour(themeColour("quelvo_action"), action);
    expectColour(themeColour("quelvo_ink"), ink);
    expectColour(themeColour("quelvo_surface"), {1, 1, 1, 0.07});
    expectColour(themeColour("quelvo_border"), {1, 1, 1, 0.17});
    expectColour(labelColour({"primary"}), ink);
    Gtk::Window window;
    Gtk::Button link("Privacy");
    link.add_css_class("quelvo-link");
    window.set_child(link);
    expectColour(link.get_style_context()->get_color(), action);
}

struct Size {
    int width = 0;
    int height = 0;
};

Size naturalSize(Gtk::Widget& widget) {
    Size size;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, ignored, size.width, ignored, ignored);
    widget.measure(Gtk::Orientation::VERTICAL, -1, ignored, size.height, ignored, ignored);
    return size;
}

// A button is its label plus the padding of its size, and at least 28 points tall; the border
// is drawn inside that edge and takes no room.
TEST_F(QuelvoThemeTest, AButtonIsItsLabelPlusPaddingAndAtLeast28PointsTall) {
    struct Case {
        const char* text;
        std::vector<Glib::ustring> classes;
        int horizontalPadding;
        int verticalPadding;
    };
    const Case cases[] = {
        {"Start", {}, 10, 7},
        {"Start", {"compact"}, 6, 5},
        {"Stop and\nQuit", {}, 10, 7},
        {"Stop and\nQuit", {"compact"}, 6, 5},
        {"Go Live", {"primary"}, 10, 7},
        {"Delete", {"destructive", "compact"}, 6, 5},
        {"OK", {"attention"}, 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.classes.size()));
        Gtk::Window window;
        Gtk::Button button(c.text);
        button.add_css_class("quelvo-button");
        for (const auto& name : c.classes) button.add_css_class(name);
        window.set_child(button);
        const Size label = naturalSize(*button.get_child());
        const Size whole = naturalSize(button);
        EXPECT_EQ(whole.width, label.width + 2 * c.horizontalPadding);
        EXPECT_EQ(whole.height, std::max(28, label.height + 2 * c.verticalPadding));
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
    link.measure(Gtk::Orientation::HORIZONTAL, -1, ignored, buttonWidth, ignored, ignored);
    link.measure(Gtk::Orientation::VERTICAL, -1, ignored, buttonHeight, ignored, ignored);
    Gtk::Widget* label = link.get_child();
    label->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, labelWidth, ignored, ignored);
    label->measure(Gtk::Orientation::VERTICAL, -1, ignored, labelHeight, ignored, ignored);
    EXPECT_GT(labelWidth, 0);
    EXPECT_EQ(buttonWidth, labelWidth);
    EXPECT_EQ(buttonHeight, labelHeight);
}

// The part of `control` that shows the focus ring: a check box's box, a drop-down's button.
Gtk::Widget& ringed(Gtk::Widget& control) {
    for (Gtk::Widget* child = control.get_first_child(); child; child = child->get_next_sibling()) {
        const std::string node = child->get_css_name();
        if (node == "check" || node == "button") return *child;
    }
    return control;
}

// Keyboard focus shows on every kind of control, filled buttons included, as a ring that stands
// 3:1 from the ground around it on a card and on the right-hand column.
TEST_F(QuelvoThemeTest, AFocusedControlShowsARingThatStandsOutFromItsGround) {
    struct Control {
        const char* name;
        std::function<std::unique_ptr<Gtk::Widget>()> make;
    };
    const Control controls[] = {
        {"primary button",
         [] {
             auto button = std::make_unique<Gtk::Button>("New broadcast");
             button->add_css_class("quelvo-button");
             button->add_css_class("primary");
             return button;
         }},
        {"secondary button", [] { return std::make_unique<Gtk::Button>("Refresh"); }},
        {"check box", [] { return std::make_unique<Gtk::CheckButton>("Select Lions vs Bears"); }},
        {"drop-down",
         [] { return std::make_unique<Gtk::DropDown>(std::vector<Glib::ustring>{"Default"}); }},
    };
    for (const char* ground : {"quelvo-card", "quelvo-right-column"}) {
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(c.name) + " on " + ground);
            Gtk::Window window;
            Gtk::Box area;
            area.add_css_class(ground);
            const auto control = c.make();
            control->set_margin(16);
            control->set_halign(Gtk::Align::START);
            area.append(*control);
            window.set_child(area);
            window.present();
            // Focus is given once the window shows: showing it settles its focus anew.
            ASSERT_TRUE(view_test::iterateUntil([&] { return control->get_mapped(); }));
            view_test::drainEvents();
            window.set_focus_visible(true);
            Gtk::Widget& focused =
                dynamic_cast<Gtk::DropDown*>(control.get()) ? ringed(*control) : *control;
            focused.grab_focus();
            // Without a window manager the test window is never active: the control is given
            // the states keyboard focus gives it in an active window, and keeps them while the
            // shot settles, however late the display's word that the window is inactive comes.
            const auto focusStates = Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_VISIBLE;
            focused.set_state_flags(focusStates, false);
            sigc::connection keepFocusStates =
                focused.signal_state_flags_changed().connect([&](Gtk::StateFlags) {
                    if ((focused.get_state_flags() & focusStates) != focusStates) {
                        focused.set_state_flags(focusStates, false);
                    }
                });
            const auto shot =
                view_test::screenshot(area, std::string("focus-ring-") + c.name + "-" + ground);
            keepFocusStates.disconnect();
            const graphene_rect_t box = view_test::boundsIn(area, ringed(*control));
            const int middle = int(box.origin.y + box.size.height / 2);
            // The ring lies two points clear of the control and is two points wide.
            const std::uint32_t ring = view_test::pixelAt(shot, int(box.origin.x) - 3, middle);
            const std::uint32_t around = view_test::pixelAt(shot, int(box.origin.x) - 10, middle);
            EXPECT_GE(view_test::contrastRatio(ring, around), 3.0)
                << std::hex << ring << " on " << around;
            window.unset_child();
        }
    }
}

}  // namespace
}  // namespace quelvo::style_test
