/*
 * Paints shapes, text and logos with Cairo and Pango into one transparent program-sized frame.
 * Callers give coordinates whose y grows upwards; each drawing method converts them to Cairo's
 * top-down ones, and the placement set in the constructor applies to everything drawn. The Cairo
 * context writes straight into the buffer of pixels_, which must therefore stay alive while
 * drawing goes on. Finish is the last call: it hands that buffer over as the image.
 */
#include "graphics/Canvas.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "graphics/FrameGeometry.hpp"
#include "graphics/TextEngine.hpp"

namespace quelvo {

namespace {

void setColor(cairo_t* cairo, const SrgbColor& color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

void rectanglePath(cairo_t* cairo, const Rect& yUp) {
    const Rect r = FrameGeometry::topDown(yUp);
    cairo_rectangle(cairo, r.x, r.y, r.width, r.height);
}

void ellipsePath(cairo_t* cairo, const Rect& yUp) {
    const Rect r = FrameGeometry::topDown(yUp);
    // An empty ellipse adds no shape. A scale of zero would put the Cairo context into a lasting
    // error state and stop all later drawing.
    if (r.width <= 0 || r.height <= 0) return;
    cairo_save(cairo);
    cairo_translate(cairo, r.x + r.width / 2, r.y + r.height / 2);
    cairo_scale(cairo, r.width / 2, r.height / 2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its shape when the matrix is restored. Stroking afterwards gives a line of
    // even width, which the stretched matrix would not.
    cairo_restore(cairo);
}

PangoAlignment pangoAlignment(Canvas::Align align) {
    switch (align) {
        case Canvas::Align::left:
            return PANGO_ALIGN_LEFT;
        case Canvas::Align::center:
            return PANGO_ALIGN_CENTER;
        case Canvas::Align::right:
            return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
}

constexpr SrgbColor white{1, 1, 1, 1};
constexpr SrgbColor black{0, 0, 0, 1};

}  // namespace

Canvas::Canvas(const AffineTransform& placement)
    : pixels_(std::make_shared<ProgramFrame>(FrameGeometry::width, FrameGeometry::height)) {
    // Zero bytes are transparent in this pixel format, so whatever is not painted stays
    // see-through.
    std::memset(pixels_->bytes().data(), 0, pixels_->bytes().size());
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels_->bytes().data()), CAIRO_FORMAT_ARGB32,
        pixels_->width(), pixels_->height(), int(pixels_->bytesPerRow()));
    cairo_ = cairo_create(surface);
    // The context holds its own reference to the surface, so this gives up only the local one.
    cairo_surface_destroy(surface);
    // Cairo reports failure through a status, not a null pointer, and a surface that could not be
    // made shows up here too. The context is destroyed by hand because the destructor does not run
    // when a constructor throws.
    if (cairo_status(cairo_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cairo_);
        throw std::bad_alloc();
    }
    const AffineTransform t = FrameGeometry::topDown(placement);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_set_matrix(cairo_, &matrix);
}

Canvas::~Canvas() {
    cairo_destroy(cairo_);
}

void Canvas::fill(const Rect& rect, const SrgbColor& color) {
    rectanglePath(cairo_, rect);
    setColor(cairo_, color);
    cairo_fill(cairo_);
}

void Canvas::fillEllipse(const Rect& rect, const SrgbColor& color) {
    ellipsePath(cairo_, rect);
    setColor(cairo_, color);
    cairo_fill(cairo_);
}

void Canvas::strokeEllipse(const Rect& rect, const SrgbColor& color, double lineWidth) {
    ellipsePath(cairo_, rect);
    setColor(cairo_, color);
    cairo_set_line_width(cairo_, lineWidth);
    cairo_stroke(cairo_);
}

void Canvas::fillAndStroke(const std::vector<Point>& corners, const SrgbColor& fill,
                           const SrgbColor& stroke, double lineWidth) {
    if (corners.empty()) return;
    cairo_move_to(cairo_, corners.front().x, FrameGeometry::topDownY(corners.front().y));
    for (std::size_t i = 1; i < corners.size(); ++i) {
        cairo_line_to(cairo_, corners[i].x, FrameGeometry::topDownY(corners[i].y));
    }
    cairo_close_path(cairo_);
    setColor(cairo_, fill);
    // The path is kept for the outline, which is painted second and so lies over the edge of the
    // fill.
    cairo_fill_preserve(cairo_);
    setColor(cairo_, stroke);
    cairo_set_line_width(cairo_, lineWidth);
    cairo_stroke(cairo_);
}

void Canvas::layoutText(std::string_view text, const Rect& rect, const Font& font, Align align,
                        bool outline, const SrgbColor& color) {
    TextEngine::Layout layout = TextEngine::forThisThread().layout(cairo_, text, font);
    TextEngine::truncateTail(layout.get(), rect.width, pangoAlignment(align));
    const Rect r = FrameGeometry::topDown(rect);
    // Pango draws downwards from this point, the rectangle's top left corner. Nothing clips to the
    // rectangle's height, so taller text runs past its bottom.
    cairo_move_to(cairo_, r.x, r.y);
    if (!outline) {
        setColor(cairo_, color);
        pango_cairo_show_layout(cairo_, layout.get());
        return;
    }
    // The glyphs become a path so that they can be both filled and stroked; the colour argument is
    // not used on this route.
    pango_cairo_layout_path(cairo_, layout.get());
    setColor(cairo_, white);
    cairo_fill_preserve(cairo_);
    setColor(cairo_, black);
    cairo_set_line_width(cairo_, font.size * 0.03);
    cairo_stroke(cairo_);
}

void Canvas::text(std::string_view text, const Rect& rect, const Font& font, const SrgbColor& color,
                  Align align) {
    layoutText(text, rect, font, align, false, color);
}

void Canvas::outlinedText(std::string_view text, const Rect& rect, const Font& font) {
    layoutText(text, rect, font, Align::center, true, white);
}

void Canvas::wrappedText(std::string_view text, const Rect& rect, const Font& font,
                         const SrgbColor& color) {
    TextEngine::Layout layout = TextEngine::forThisThread().layout(cairo_, text, font);
    TextEngine::wrapWords(layout.get(), rect.width);
    const Rect r = FrameGeometry::topDown(rect);
    // Lines that do not fit the height are cut off by the clip, and the restore lifts it again for
    // later drawing.
    cairo_save(cairo_);
    cairo_rectangle(cairo_, r.x, r.y, r.width, r.height);
    cairo_clip(cairo_);
    // The start point is set after clipping because cairo_clip clears the current path.
    cairo_move_to(cairo_, r.x, r.y);
    setColor(cairo_, color);
    pango_cairo_show_layout(cairo_, layout.get());
    cairo_restore(cairo_);
}

void Canvas::textAt(std::string_view text, Point origin, const Font& font, const SrgbColor& color) {
    TextEngine::Layout layout = TextEngine::forThisThread().layout(cairo_, text, font);
    const Size size = TextEngine::logicalSize(layout.get());
    // The origin is the lower left corner of the text, while Pango starts at the top, so the start
    // point moves up by the text's height.
    cairo_move_to(cairo_, origin.x, FrameGeometry::topDownY(origin.y) - size.height);
    setColor(cairo_, color);
    pango_cairo_show_layout(cairo_, layout.get());
}

void Canvas::image(const LogoImage& image, const Rect& square) {
    // An empty image would divide by zero in the scale below.
    if (image.width() == 0 || image.height() == 0) return;
    // Cairo asks for a writable pointer, but the surface serves only as a source, so the logo's
    // pixels are not changed. The rows are packed, four bytes to a pixel.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels().data())),
        CAIRO_FORMAT_ARGB32, int(image.width()), int(image.height()), int(image.width() * 4));
    // The smaller ratio keeps the whole logo inside the square and its proportions intact. A 200
    // by 100 logo in a square of 100 is scaled by 0.5 to 100 by 50 and centred with 25 free above
    // and below.
    const double scale = std::min(square.width / image.width(), square.height / image.height());
    const Rect r = FrameGeometry::topDown(square);
    const double drawnWidth = image.width() * scale;
    const double drawnHeight = image.height() * scale;
    cairo_save(cairo_);
    cairo_translate(cairo_, r.x + (r.width - drawnWidth) / 2, r.y + (r.height - drawnHeight) / 2);
    cairo_scale(cairo_, scale, scale);
    cairo_set_source_surface(cairo_, surface, 0, 0);
    // Filter and extend mode belong to the current source pattern, so they are set after the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_GOOD);
    // Enlarged logos keep hard edges instead of fading into the transparency around them.
    cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
    // The rectangle limits painting to the image itself; the padded edges would otherwise spread
    // beyond it.
    cairo_rectangle(cairo_, 0, 0, image.width(), image.height());
    cairo_fill(cairo_);
    cairo_restore(cairo_);
    cairo_surface_destroy(surface);
}

StillImage Canvas::finish() {
    // Flushing completes pending drawing before the pixels are read directly. The context still
    // points at the same buffer, so drawing after this would write into the finished image.
    cairo_surface_flush(cairo_get_target(cairo_));
    return StillImage(std::move(pixels_));
}

}  // namespace quelvo
