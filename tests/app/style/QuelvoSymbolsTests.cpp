/*
 * Checks the mapping from the views' symbol names to icon names against the icon theme of the
 * running display. One test takes a list of symbols through the mapping and the theme lookup, the
 * other pins the icon that unknown names get. The list is written by hand, so a symbol newly used
 * in a view is covered only once it is added here.
 */
#include <gtest/gtest.h>

#include <gtkmm.h>
#include <gtkmm/init.h>

#include "style/QuelvoSymbols.hpp"

namespace quelvo::style_test {
namespace {

// Every symbol the views draw must exist in the icon theme a Debian desktop has.
TEST(QuelvoSymbolsTest, EverySymbolTheViewsUseIsInTheIconTheme) {
    // GTK has to be started first, because the theme is looked up for the default display, which
    // exists only after that.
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
        // Failures below name the symbol, and since the checks do not end the test, one run
        // reports every symbol that lacks an icon.
        SCOPED_TRACE(symbol);
        const std::string icon = QuelvoSymbols::iconName(symbol);
        // This check is needed beside the next one: "image-missing" is itself a standard icon name
        // that a theme can contain, so an unmapped symbol could otherwise pass the lookup.
        EXPECT_NE(icon, "image-missing");
        EXPECT_TRUE(theme->has_icon(icon));
    }
}

// The first test relies on this result, since it recognises an unmapped symbol by exactly this
// name. "sparkles" stands for a name that has no mapping; adding one would mean choosing another
// example here.
TEST(QuelvoSymbolsTest, AnUnknownSymbolShowsTheMissingImage) {
    EXPECT_EQ(QuelvoSymbols::iconName("sparkles"), "image-missing");
    EXPECT_EQ(QuelvoSymbols::iconName(""), "image-missing");
}

}  // namespace
}  // namespace quelvo::style_test
