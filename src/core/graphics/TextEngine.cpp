#include "graphics/TextEngine.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quelvo {

namespace {

// Where Debian's fonts-inter puts its files.
constexpr std::array<const char*, 2> interFolders{"/usr/share/fonts/opentype/inter",
                                                  "/usr/share/fonts/truetype/inter"};

// Only Inter's folders; the caches are the system's (built when the fonts were installed) and
// the user's own.
std::string configurationText() {
    std::string text = "<?xml version=\"1.0\"?><fontconfig>";
    bool found = false;
    for (const char* folder : interFolders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        text += std::string("<dir>") + folder + "</dir>";
        found = true;
    }
    if (!found) throw std::runtime_error("the Inter font files are not installed");
    return text +
           "<cachedir>/var/cache/fontconfig</cachedir>"
           "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
}

FcConfig* interConfiguration() {
    static FcConfig* const config = [] {
        const std::string text = configurationText();
        FcConfig* created = FcConfigCreate();
        if (!FcConfigParseAndLoadFromMemory(created, reinterpret_cast<const FcChar8*>(text.c_str()),
                                            FcTrue) ||
            !FcConfigBuildFonts(created)) {
            FcConfigDestroy(created);
            throw std::runtime_error("the Inter font configuration could not be built");
        }
        return created;
    }();
    return config;
}

PangoWeight weight(FontFace face) {
    return face == FontFace::boldDigits ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_SEMIBOLD;
}

}  // namespace

void TextEngine::Unref::operator()(void* object) const {
    g_object_unref(object);
}

TextEngine& TextEngine::forThisThread() {
    thread_local TextEngine engine;
    return engine;
}

TextEngine::TextEngine() {
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!fontMap_) throw std::runtime_error("no FreeType font map");
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), interConfiguration());
    measuring_ = pango_font_map_create_context(fontMap_);
    configure(measuring_);
}

TextEngine::~TextEngine() {
    g_object_unref(measuring_);
    g_object_unref(fontMap_);
}

void TextEngine::configure(PangoContext* context) const {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

TextEngine::Layout TextEngine::makeLayout(PangoContext* context, std::string_view text,
                                          const Font& font) const {
    Layout layout(pango_layout_new(context));
    pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family_static(description, "Inter");
    pango_font_description_set_weight(description, weight(font.face));
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);
    if (font.face != FontFace::system) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum=1"));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

TextEngine::Layout TextEngine::layout(std::string_view text, const Font& font) {
    return makeLayout(measuring_, text, font);
}

TextEngine::Layout TextEngine::layout(cairo_t* cairo, std::string_view text, const Font& font) {
    PangoContext* context = pango_font_map_create_context(fontMap_);
    configure(context);
    pango_cairo_update_context(cairo, context);
    Layout made = makeLayout(context, text, font);
    g_object_unref(context);
    return made;
}

void TextEngine::wrapWords(PangoLayout* layout, double width) {
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
}

void TextEngine::truncateTail(PangoLayout* layout, double width, PangoAlignment alignment) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, alignment);
}

Size TextEngine::logicalSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

}  // namespace quelvo
