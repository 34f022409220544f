#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "graphics/Geometry.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "graphics/StillImage.hpp"
#include "graphics/TextLayout.hpp"
#include "media/LogoImage.hpp"

struct _cairo;

namespace quelvo {

// A transparent 1280x720 canvas for the still graphics, with Cairo and Pango underneath. Every
// coordinate is y-up, as the graphics are laid out; the canvas turns them into pixel rows. A
// placement transform, when given, moves and scales everything painted, so a board laid out at
// its design size is painted straight into its place in the frame at full sharpness.
class Canvas {
  public:
    enum class Align { left, center, right };
    struct Point {
        double x = 0;
        double y = 0;
    };

    explicit Canvas(const AffineTransform& placement = {});
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(const Rect& rect, const SrgbColor& color);
    void fillEllipse(const Rect& rect, const SrgbColor& color);
    void strokeEllipse(const Rect& rect, const SrgbColor& color, double lineWidth);
    // A closed polygon filled and outlined in one pass.
    void fillAndStroke(const std::vector<Point>& corners, const SrgbColor& fill,
                       const SrgbColor& stroke, double lineWidth);

    // One line whose top lies at the rectangle's upper edge, cut at the tail with an ellipsis
    // when wider than the rectangle.
    void text(std::string_view text, const Rect& rect, const Font& font, const SrgbColor& color,
              Align align = Align::left);
    // Wrapped at word boundaries to the rectangle's width, from its upper edge; what does not
    // fit in the rectangle is cut off.
    void wrappedText(std::string_view text, const Rect& rect, const Font& font,
                     const SrgbColor& color);
    // One line whose lower edge lies at `origin`.
    void textAt(std::string_view text, Point origin, const Font& font, const SrgbColor& color);
    // White text outlined in black (the outline 3 % of the size wide), centred, cut at the tail.
    void outlinedText(std::string_view text, const Rect& rect, const Font& font);

    // Scaled to fit the square (enlarging small images) and centred on it.
    void image(const LogoImage& image, const Rect& square);

    // The finished graphic; the canvas is spent.
    StillImage finish();

  private:
    void layoutText(std::string_view text, const Rect& rect, const Font& font, Align align,
                    bool outline, const SrgbColor& color);

    std::shared_ptr<ProgramFrame> pixels_;
    struct _cairo* cairo_;
};

}  // namespace quelvo
