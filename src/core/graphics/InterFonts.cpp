/*
 * Builds the private fontconfig configuration and hands out Pango font maps and descriptions that
 * use it. The configuration text is assembled from the folders that exist, loaded once, and then
 * attached to each font map as it is made. If any step of that fails, the configuration is null
 * and font maps keep their default one.
 */
#include "graphics/InterFonts.hpp"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <array>
#include <filesystem>
#include <string>

namespace quelvo {

namespace {

// Where Debian's fonts-inter puts its files.
constexpr std::array<const char*, 2> interFolders{"/usr/share/fonts/opentype/inter",
                                                  "/usr/share/fonts/truetype/inter"};

// Only Inter's folders; the caches are the system's (built when the fonts were installed) and
// the user's own, so the faces are scanned once.
std::string configurationText() {
    std::string folders;
    for (const char* folder : interFolders) {
        std::error_code error;
        // The error_code overload reports a missing or unreadable folder as false instead of
        // throwing.
        if (std::filesystem::is_directory(folder, error))
            folders += std::string("<dir>") + folder + "</dir>";
    }
    if (folders.empty()) return {};
    return "<?xml version=\"1.0\"?><fontconfig>" + folders +
           "<cachedir>/var/cache/fontconfig</cachedir>"
           "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
}

FcConfig* makeConfiguration() {
    const std::string text = configurationText();
    if (text.empty()) return nullptr;
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) return nullptr;
    // Fonts can only be built from folders already parsed, so the order matters; a failure of
    // either step frees the half-made configuration.
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()),
                                        FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

}  // namespace

FcConfig* InterFonts::configuration() {
    // Initialised once even with several threads calling; a null result is kept too, so a failed
    // load is not tried again.
    static FcConfig* const config = makeConfiguration();
    return config;
}

PangoFontMap* InterFonts::newFontMap() {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map != nullptr && configuration() != nullptr) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), configuration());
    }
    return map;
}

PangoFontMap* InterFonts::fontMap() {
    static PangoFontMap* const map = newFontMap();
    return map;
}

PangoFontDescription* InterFonts::describe(double pixels, PangoWeight weight) {
    PangoFontDescription* description = pango_font_description_new();
    // Pango keeps this pointer without copying the text, which is fine because family has static
    // storage.
    pango_font_description_set_family_static(description, family);
    pango_font_description_set_weight(description, weight);
    // Pango sizes are in units of 1/1024, so 20 pixels becomes 20480.
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    return description;
}

}  // namespace quelvo
