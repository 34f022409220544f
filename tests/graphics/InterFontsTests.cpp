/*
 * Checks that the font map supplied by InterFonts resolves requests to Inter, even when they name
 * another family. The helper loads a font through Pango and reads the file path or full name from
 * the matched fontconfig pattern, which the test compares. The path checks need Inter installed in
 * that system directory.
 */
#include "graphics/InterFonts.hpp"

#include <gtest/gtest.h>

#include <pango/pangofc-font.h>

#include <string>

namespace quelvo {
namespace {

// The face Pango picks for a request, as fontconfig reports it.
std::string facePicked(const char* family, PangoWeight weight, bool withFile) {
    PangoContext* context = pango_font_map_create_context(InterFonts::fontMap());
    PangoFontDescription* description = InterFonts::describe(150, weight);
    // Replaces the family that describe() set, so that the request can name a font the map does
    // not hold.
    pango_font_description_set_family(description, family);
    PangoFont* font = pango_font_map_load_font(InterFonts::fontMap(), context, description);
    std::string picked;
    if (font != nullptr && PANGO_IS_FC_FONT(font)) {
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, withFile ? FC_FILE : FC_FULLNAME, 0, &value) ==
            FcResultMatch) {
            // The string belongs to the font's pattern, so it must be copied before the font is
            // released below.
            picked = reinterpret_cast<const char*>(value);
        }
    }
    if (font != nullptr) g_object_unref(font);
    pango_font_description_free(description);
    g_object_unref(context);
    return picked;
}

TEST(InterFonts, PinsInterWhateverIsAskedFor) {
    EXPECT_EQ(facePicked(InterFonts::family, PANGO_WEIGHT_HEAVY, true),
              "/usr/share/fonts/opentype/inter/Inter-Black.otf");
    EXPECT_EQ(facePicked(InterFonts::family, PANGO_WEIGHT_NORMAL, true),
              "/usr/share/fonts/opentype/inter/Inter-Regular.otf");
    // Only Inter is installed in the private configuration, so another family still gets it.
    EXPECT_EQ(facePicked("DejaVu Serif", PANGO_WEIGHT_BOLD, false).rfind("Inter", 0), 0u);
}

}  // namespace
}  // namespace quelvo
