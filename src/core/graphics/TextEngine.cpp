/*
 * Sets text through Pango on a font map and a measuring context held per thread. Text is laid out
 * either on the measuring context, for sizes alone, or on a fresh context bound to a cairo target,
 * and both go through the same two steps, configure and makeLayout, so a measured text and a drawn
 * one agree. The static helpers then adjust or measure a finished layout.
 */
#include "graphics/TextEngine.hpp"

#include <pango/pangocairo.h>

#include <stdexcept>

#include "graphics/InterFonts.hpp"

namespace quelvo {

namespace {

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

// The font map comes first because contexts are created from it; when it is null the throw leaves
// nothing to release, as the destructor does not run.
TextEngine::TextEngine() {
    fontMap_ = InterFonts::newFontMap();
    if (!fontMap_) throw std::runtime_error("no FreeType font map");
    measuring_ = pango_font_map_create_context(fontMap_);
    configure(measuring_);
}

TextEngine::~TextEngine() {
    g_object_unref(measuring_);
    g_object_unref(fontMap_);
}

// Hinting would snap glyph shapes and advances to whole pixels, so a width would no longer grow in
// proportion to the font size.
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
    // Pango copies the text and the font description, so neither has to outlive this call.
    Layout layout(pango_layout_new(context));
    pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    PangoFontDescription* description = InterFonts::describe(font.size, weight(font.face));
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
    // Takes over the target's transformation and surface options, so it has to run before the
    // layout is made.
    pango_cairo_update_context(cairo, context);
    Layout made = makeLayout(context, text, font);
    // The layout holds its own reference to the context, which therefore lives as long as the
    // layout does.
    g_object_unref(context);
    return made;
}

void TextEngine::wrapWords(PangoLayout* layout, double width) {
    // Pango counts in 1/1024 units: a width of 100.5 becomes 102912. A single word wider than this
    // still sticks out, as lines break only between words.
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
}

void TextEngine::truncateTail(PangoLayout* layout, double width, PangoAlignment alignment) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, alignment);
}

// Uses the logical rectangle, which includes advances and line height, not the ink actually drawn.
Size TextEngine::logicalSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

}  // namespace quelvo
