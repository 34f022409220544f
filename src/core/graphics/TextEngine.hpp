#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string_view>

#include "graphics/Geometry.hpp"
#include "graphics/TextLayout.hpp"

namespace quelvo {

// Pango over the pinned Inter configuration. The configuration is built once per process; font
// maps and contexts are not thread-safe, so each thread gets its own.
class TextEngine {
  public:
    struct Unref {
        void operator()(void* object) const;
    };
    using Layout = std::unique_ptr<PangoLayout, Unref>;

    static TextEngine& forThisThread();

    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // Unhinted, so that measurements scale with the size and agree with what is drawn.
    Layout layout(std::string_view text, const Font& font);
    // For drawing into `cairo` under its current transformation.
    Layout layout(cairo_t* cairo, std::string_view text, const Font& font);

    static void wrapWords(PangoLayout* layout, double width);
    // One line, cut with an ellipsis when wider than `width`.
    static void truncateTail(PangoLayout* layout, double width, PangoAlignment alignment);
    static Size logicalSize(PangoLayout* layout);

  private:
    void configure(PangoContext* context) const;
    Layout makeLayout(PangoContext* context, std::string_view text, const Font& font) const;

    PangoFontMap* fontMap_;
    PangoContext* measuring_;
};

}  // namespace quelvo
