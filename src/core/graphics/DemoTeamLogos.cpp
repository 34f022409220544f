/*
 * Draws a shield with one letter on it and encodes it as a PNG held in memory. crest creates the
 * Cairo surface and context, lets drawShield and then drawLetter paint, and collects the encoder's
 * output through appendPng; a failure at its checks gives nothing instead of a file. home and away
 * each keep the result of one crest call. Points are given y-up and flipped by onSurface, while
 * Cairo's own current point is already flipped.
 */
#include "graphics/DemoTeamLogos.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "graphics/InterFonts.hpp"
#include "graphics/ScoreboardColors.hpp"

namespace quelvo {

namespace {

constexpr int side = 256;
constexpr double letterPixels = 150;
constexpr double letterBaseline = 60;
constexpr double edgeWidth = 12;

struct Point {
    double x;
    double y;
};

// The crest is laid out with its origin at the bottom left, Cairo draws from the top left.
Point onSurface(Point p) {
    return {p.x, side - p.y};
}

void moveTo(cairo_t* cr, Point p) {
    const Point s = onSurface(p);
    cairo_move_to(cr, s.x, s.y);
}

void lineTo(cairo_t* cr, Point p) {
    const Point s = onSurface(p);
    cairo_line_to(cr, s.x, s.y);
}

// A quadratic Bézier segment as the cubic with the same curve.
void quadraticTo(cairo_t* cr, Point control, Point end) {
    double x0 = 0;
    double y0 = 0;
    // The cubic's control points lie two thirds of the way from each end to the quadratic one:
    // from x 222 to 128 with control 210 they are 222 - 8 = 214 and 128 + 54.7 = 182.7. The start
    // is the path's current point, already in surface coordinates, so it is not flipped again.
    cairo_get_current_point(cr, &x0, &y0);
    const Point c = onSurface(control);
    const Point e = onSurface(end);
    cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0),
                   e.x + 2.0 / 3 * (c.x - e.x), e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
}

void setColor(cairo_t* cr, std::string_view hex) {
    const SrgbColor c = ScoreboardColors::color(hex);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void drawShield(cairo_t* cr, std::string_view primary, std::string_view secondary) {
    moveTo(cr, {22, 230});
    lineTo(cr, {234, 230});
    lineTo(cr, {222, 92});
    quadraticTo(cr, {210, 55}, {128, 20});
    quadraticTo(cr, {46, 55}, {34, 92});
    cairo_close_path(cr);
    setColor(cr, primary);
    // Filling must keep the path, because the stroke follows the same outline; it straddles the
    // edge, so 6 of its 12 pixels cover the fill.
    cairo_fill_preserve(cr);
    setColor(cr, secondary);
    cairo_set_line_width(cr, edgeWidth);
    cairo_stroke(cr);
}

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct DescriptionDeleter {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};

// White, heavy, centred on its advance width, its baseline 60 pixels above the bottom.
void drawLetter(cairo_t* cr, std::string_view letter) {
    std::unique_ptr<PangoContext, ObjectDeleter> context(
        pango_font_map_create_context(InterFonts::fontMap()));
    pango_cairo_update_context(cr, context.get());
    std::unique_ptr<PangoLayout, ObjectDeleter> layout(pango_layout_new(context.get()));
    std::unique_ptr<PangoFontDescription, DescriptionDeleter> font(
        InterFonts::describe(letterPixels, PANGO_WEIGHT_HEAVY));
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_text(layout.get(), letter.data(), static_cast<int>(letter.size()));

    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double baseline =
        static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    // Pango places a layout by its top left corner, not its baseline, hence the subtraction below.
    // A letter 100 pixels wide starts at x (256 - 100) / 2 = 78 with its baseline at row 256 - 60
    // = 196.
    const Point origin = onSurface({(side - width) / 2, letterBaseline});
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, origin.x, origin.y - baseline);
    pango_cairo_show_layout(cr, layout.get());
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto& png = *static_cast<Bytes*>(closure);
    // Cairo hands over the file in pieces, so each is added at the end.
    png.insert(png.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

std::optional<LogoFile> DemoTeamLogos::crest(std::string_view letter, std::string_view primary,
                                             std::string_view secondary) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;

    drawShield(cr.get(), primary, secondary);
    drawLetter(cr.get(), letter);
    // A Cairo context keeps its first error and ignores later drawing, so one check here covers
    // both drawing steps.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_surface_flush(surface.get());

    Bytes png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendPng, &png) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return LogoFile(std::move(png));
}

const std::optional<LogoFile>& DemoTeamLogos::home() {
    // A failed drawing is kept as well: later calls return the same empty value without trying
    // again.
    static const std::optional<LogoFile> logo = crest("T", "#17365D", "#F0B429");
    return logo;
}

const std::optional<LogoFile>& DemoTeamLogos::away() {
    static const std::optional<LogoFile> logo = crest("B", "#4EA2DA", "#17365D");
    return logo;
}

}  // namespace quelvo
