/*
 * Measures text through the calling thread's engine, building a new layout for each call.
 */
#include "graphics/TextLayout.hpp"

#include "graphics/TextEngine.hpp"

namespace quelvo::TextLayout {

double width(std::string_view text, const Font& font) {
    TextEngine::Layout layout = TextEngine::forThisThread().layout(text, font);
    return TextEngine::logicalSize(layout.get()).width;
}

double wrappedHeight(std::string_view text, const Font& font, double lineWidth) {
    TextEngine::Layout layout = TextEngine::forThisThread().layout(text, font);
    TextEngine::wrapWords(layout.get(), lineWidth);
    return TextEngine::logicalSize(layout.get()).height;
}

// `step` must be positive for the search to end. With start 20, floor 10 and step 4 it tries 20,
// 16 and 12, then returns 10 because 8 is below the floor.
double fittedSize(double start, double floor, double step,
                  const std::function<bool(double)>& fits) {
    double size = start;
    while (!fits(size)) {
        size -= step;
        if (size <= floor) return floor;
    }
    return size;
}

}  // namespace quelvo::TextLayout
