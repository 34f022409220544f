/*
 * Checks the lookup from symbol names to icon names against two outside things: the icon theme of
 * the default display, and the warnings logged under the "Quelvo" domain. One test walks the names
 * the views use, one asks for names that have no entry, and one follows an image from icon to icon
 * to empty. Each test starts GTK for itself before it touches the display, so each can run alone
 * and in any order. The fallback icon has to be in the theme as well, because that is what a view
 * shows when the lookup fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gtkmm.h>
#include <gtkmm/init.h>

#include <functional>
#include <string>
#include <vector>

#include "views/components/QuelvoSymbols.hpp"

namespace quelvo::style_test {
namespace {

// Every symbol the views draw must exist in the icon theme a Debian desktop has.
TEST(QuelvoSymbolsTest, EverySymbolTheViewsUseIsInTheIconTheme) {
    // GTK has to be initialised before the default display is asked for, and gtkmm's internals
    // before its wrapper classes are used. Repeating both calls in one process does no harm.
    gtk_init();
    Gtk::init_gtkmm_internals();
    auto theme = Gtk::IconTheme::get_for_display(Gdk::Display::get_default());
    for (const char* symbol : {"arrow.clockwise",
                               "arrow.counterclockwise.circle",
                               "arrow.triangle.2.circlepath",
                               "arrow.up.right.square",
                               "building.2",
                               "checkmark",
                               "checkmark.circle.fill",
                               "checkmark.shield",
                               "checkmark.shield.fill",
                               "chevron.down",
                               "chevron.left",
                               "chevron.right",
                               "chevron.up",
                               "circle",
                               "clock",
                               "cloud",
                               "doc.on.doc",
                               "ellipsis",
                               "exclamationmark.circle.fill",
                               "exclamationmark.triangle",
                               "exclamationmark.triangle.fill",
                               "film.stack",
                               "folder",
                               "gearshape",
                               "info.circle",
                               "internaldrive",
                               "internaldrive.fill",
                               "key.fill",
                               "link",
                               "lock.shield",
                               "mic.fill",
                               "mic.slash.fill",
                               "person.3",
                               "photo",
                               "photo.badge.plus",
                               "photo.on.rectangle",
                               "play.circle.fill",
                               "play.rectangle",
                               "plus.rectangle",
                               "record.circle",
                               "speaker.slash.fill",
                               "speaker.wave.2",
                               "speaker.wave.2.fill",
                               "square.and.arrow.up",
                               "stop.circle.fill",
                               "trash",
                               "tv",
                               "video",
                               "waveform",
                               "wifi",
                               "xmark"}) {
        // The expectations below don't stop the loop, so one run reports every bad symbol; the
        // trace tells which one a failure belongs to.
        SCOPED_TRACE(symbol);
        const std::string icon = QuelvoSymbols::iconName(symbol);
        // Needed beside the theme check: the fallback is itself an icon of the theme, so a symbol
        // missing from the table would pass `has_icon` alone.
        EXPECT_NE(icon, QuelvoSymbols::fallbackIcon);
        EXPECT_TRUE(theme->has_icon(icon));
    }
}

// The warnings the application logs while `run` runs.
std::vector<std::string> warningsDuring(const std::function<void()>& run) {
    std::vector<std::string> warnings;
    // GLib takes a plain C function here, so the lambda captures nothing and gets the vector
    // through the user data pointer. Only warnings of the "Quelvo" domain reach it; GTK's own
    // messages don't count.
    const guint handler = g_log_set_handler(
        "Quelvo", G_LOG_LEVEL_WARNING,
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer into) {
            static_cast<std::vector<std::string>*>(into)->push_back(message);
        },
        &warnings);
    run();
    // The handler holds the address of a local vector, so it must be gone before this function
    // returns.
    g_log_remove_handler("Quelvo", handler);
    return warnings;
}

// A symbol the table lacks shows a question mark the theme has, and the log names it once
// however often a view asks again.
TEST(QuelvoSymbolsTest, AnUnknownSymbolShowsTheFallbackAndIsLoggedOnce) {
    gtk_init();
    Gtk::init_gtkmm_internals();
    auto theme = Gtk::IconTheme::get_for_display(Gdk::Display::get_default());
    EXPECT_TRUE(theme->has_icon(QuelvoSymbols::fallbackIcon));
    // To `iconName` an empty name is an unknown symbol like any other. `show` treats it
    // differently, as the last test checks: there it empties the image.
    for (const char* symbol : {"sparkles", ""}) {
        SCOPED_TRACE(symbol);
        std::vector<std::string> shown;
        const auto warnings = warningsDuring([&] {
            for (int ask = 0; ask < 3; ++ask) shown.push_back(QuelvoSymbols::iconName(symbol));
        });
        EXPECT_THAT(shown, ::testing::Each(std::string(QuelvoSymbols::fallbackIcon)));
        // Stops the test unless there is exactly one warning, since the next line reads the first
        // element.
        ASSERT_EQ(warnings.size(), 1u);
        // The quotes make the check mean something for the empty name: the message must then hold
        // two quotes side by side, while a search for a bare empty text would match any message.
        EXPECT_THAT(warnings[0], ::testing::HasSubstr("\"" + std::string(symbol) + "\""));
    }
    EXPECT_THAT(warningsDuring([] { QuelvoSymbols::iconName("gearshape"); }), ::testing::IsEmpty());
}

// Images made and changed through the table show the theme's icon, never a file's placeholder;
// a view with no symbol to show asks for none.
TEST(QuelvoSymbolsTest, ImagesShowTheSymbolsIcon) {
    gtk_init();
    Gtk::init_gtkmm_internals();
    Gtk::Box holder;
    Gtk::Image& image = QuelvoSymbols::image("gearshape");
    holder.append(image);
    EXPECT_EQ(image.get_storage_type(), Gtk::Image::Type::ICON_NAME);
    EXPECT_EQ(image.get_icon_name(), "emblem-system-symbolic");
    QuelvoSymbols::show(image, "folder");
    EXPECT_EQ(image.get_icon_name(), "folder-symbolic");
    // The image still shows the folder at this point, so this proves that an empty symbol clears
    // an earlier icon.
    QuelvoSymbols::show(image, "");
    EXPECT_EQ(image.get_storage_type(), Gtk::Image::Type::EMPTY);
}

}  // namespace
}  // namespace quelvo::style_test
