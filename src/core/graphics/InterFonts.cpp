#include "graphics/InterFonts.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>

namespace quelvo {

namespace {

// Where Debian's fonts-inter puts the faces.
constexpr const char* interFolder = "/usr/share/fonts/opentype/inter";

// Only the Inter folder, with the user's usual font cache so the faces are scanned once.
constexpr const char* privateConfiguration = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/opentype/inter</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
)";

FcConfig* interConfiguration() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) return nullptr;
    const auto* text = reinterpret_cast<const FcChar8*>(privateConfiguration);
    if (!FcConfigParseAndLoadFromMemory(config, text, FcTrue) || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

PangoFontMap* makeFontMap() {
    PangoFontMap* map = pango_cairo_font_map_new();
    if (!std::filesystem::is_directory(interFolder) || !PANGO_IS_FC_FONT_MAP(map)) return map;
    if (FcConfig* config = interConfiguration()) {
        // The map keeps its own reference to the configuration.
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        FcConfigDestroy(config);
    }
    return map;
}

}  // namespace

PangoFontMap* InterFonts::fontMap() {
    static PangoFontMap* const map = makeFontMap();
    return map;
}

PangoFontDescription* InterFonts::describe(double pixels, PangoWeight weight) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family);
    pango_font_description_set_weight(description, weight);
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    return description;
}

}  // namespace quelvo
