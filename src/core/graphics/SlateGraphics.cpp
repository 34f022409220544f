/*
 * Paints the two full-frame slates on a fresh Canvas, background first, and returns the finished
 * still. Coordinates count from the lower left, so a larger y is higher on the screen. The break
 * slate cleans its headline and finds the largest fitting type size before drawing it.
 */
#include "graphics/SlateGraphics.hpp"

#include "base/Text.hpp"
#include "graphics/Canvas.hpp"
#include "graphics/FrameGeometry.hpp"

namespace quelvo::SlateGraphics {

namespace {

constexpr Rect wholeFrame{0, 0, FrameGeometry::width, FrameGeometry::height};
constexpr SrgbColor white{1, 1, 1, 1};
constexpr SrgbColor lightGray{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1};

}  // namespace

StillImage drawSlate() {
    Canvas canvas;
    canvas.fill(wholeFrame, {0.035, 0.068, 0.12, 1});
    canvas.fill({80, 405, 64, 5}, {0.1, 0.43, 0.64, 1});
    canvas.textAt(standbyTitle, {80, 440}, {FontFace::system, 48}, white);
    canvas.textAt(standbySubtitle, {80, 350}, {FontFace::system, 26}, lightGray);
    return canvas.finish();
}

std::string headline(const BreakScreenDetails& details) {
    std::string title = text::trimmed(details.title);
    return title.empty() ? "Broadcast" : title;
}

double headlineSize(std::string_view headline) {
    // Measures with the same face and wrapping width as drawBreakSlate draws with; a change to one
    // must be made to the other, or the chosen size no longer fits.
    return TextLayout::fittedSize(54, 28, 2, [&](double size) {
        return TextLayout::wrappedHeight(headline, {FontFace::system, size}, headlineWidth) <=
               headlineHeight;
    });
}

StillImage drawBreakSlate(BreakMessage message, const BreakScreenDetails& details,
                          LogoCache& logos) {
    Canvas canvas;
    canvas.fill(wholeFrame, {0.055, 0.1, 0.17, 1});
    const std::string title = headline(details);
    // The headline box ends at 94 + 860 = 954, clear of the logo square that starts at 1026.
    canvas.wrappedText(title, {94, 365, headlineWidth, headlineHeight},
                       {FontFace::system, headlineSize(title)}, white);
    canvas.text(details.subtitle, {94, 310, 1090, 40}, {FontFace::digits, 28}, white);
    if (auto logo = logos.decoded(details.logo)) canvas.image(*logo, {1026, 496, 160, 160});
    // The qualifier is needed because the local string title hides the function of that name.
    canvas.textAt(quelvo::title(message), {94, 220}, {FontFace::system, 38}, white);
    canvas.textAt(subtitle(message), {94, 165}, {FontFace::system, 26}, white);
    return canvas.finish();
}

}  // namespace quelvo::SlateGraphics
