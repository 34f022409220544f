/*
 * Composes program frames by painting into a new pool frame from back to front. The update and set
 * methods store their input and repaint the still image that depends on it, while the render
 * methods blend whichever stills exist at that moment. Scoreboard, placement and logo cache are
 * shared state: the overlay and the inset position are both worked out from the same score and
 * placement. Lack of memory for a frame becomes a QuelvoError, whereas a still that cannot be
 * painted during an update is simply left empty.
 */
#include "graphics/ProgramRenderer.hpp"

#include <algorithm>
#include <new>

#include "base/QuelvoError.hpp"
#include "graphics/BannerGraphic.hpp"
#include "graphics/ClassicScoreboardGraphic.hpp"
#include "graphics/FrameCompositor.hpp"
#include "graphics/FrameGeometry.hpp"
#include "graphics/SlateGraphics.hpp"
#include "graphics/SportsScoreboardGraphics.hpp"

namespace quelvo {

namespace {

using FrameGeometry::PixelRect;

constexpr double frameWidth = FrameGeometry::width;
constexpr double frameHeight = FrameGeometry::height;
constexpr std::uint32_t testBarBlue = 0xff1fade8;  // (0.12, 0.68, 0.91)

// The picture scaled to fit `box` with its aspect ratio kept and centred on it; nothing when it
// would be thinner than a pixel.
std::optional<PixelRect> fitted(const ProgramFrame& picture, const Rect& box) {
    // The smaller ratio wins so that both sides fit: a 640x480 picture in 1280x720 gets min(2,
    // 1.5) = 1.5, becoming 960x720 with x = 160.
    const double scale = std::min(box.width / picture.width(), box.height / picture.height());
    const double width = picture.width() * scale;
    const double height = picture.height() * scale;
    const PixelRect rect = FrameGeometry::pixels(
        {box.x + (box.width - width) / 2, box.y + (box.height - height) / 2, width, height});
    if (rect.empty()) return std::nullopt;
    return rect;
}

using Scaler = void (*)(const ProgramFrame&, ProgramFrame&, const PixelRect&);

// The picture centred with its aspect ratio kept, black bars around it.
void letterbox(const ProgramFrame& picture, const PixelRect& rect, ProgramFrame& frame,
               Scaler scale) {
    using FrameCompositor::fill;
    using FrameCompositor::opaqueBlack;
    const std::int32_t right = rect.x + rect.width;
    const std::int32_t bottom = rect.y + rect.height;
    // The four bars and the picture together cover the whole frame, so nothing depends on what the
    // frame held before. For a 960x720 picture at x = 160 the top and bottom bars are empty and
    // the side bars are 160 wide.
    fill(frame, {0, 0, frame.width(), rect.y}, opaqueBlack);
    fill(frame, {0, bottom, frame.width(), frame.height() - bottom}, opaqueBlack);
    fill(frame, {0, rect.y, rect.x, rect.height}, opaqueBlack);
    fill(frame, {right, rect.y, frame.width() - right, rect.height}, opaqueBlack);
    scale(picture, frame, rect);
}

void drawTestBar(std::int64_t tick, ProgramFrame& frame) {
    // The bar crosses in 300 ticks and starts over: tick 0 gives x = 40, tick 150 gives 620, tick
    // 300 gives 40 again. It is white for the first three ticks of every 30.
    const double x = 40 + double(tick % 300) / 300 * 1160;
    const std::uint32_t color = tick % 30 <= 2 ? FrameCompositor::opaqueWhite : testBarBlue;
    FrameCompositor::fill(frame, FrameGeometry::pixels({x, 190, 40, 120}), color);
}

}  // namespace

// The default scoreboard goes through the same painting path, so the overlay matches the stored
// state before any update. A null pool is accepted here and only reported when a frame is
// requested.
ProgramRenderer::ProgramRenderer(std::shared_ptr<FramePool> pool)
    : pool_(std::move(pool)), slate_(SlateGraphics::drawSlate()) {
    drawOverlay();
}

std::shared_ptr<ProgramFrame> ProgramRenderer::newFrame(const char* failure) const {
    if (!pool_) throw QuelvoError(poolUnavailable);
    std::shared_ptr<ProgramFrame> frame;
    try {
        frame = pool_->make();
    } catch (const std::bad_alloc&) {
        throw QuelvoError(failure);
    }
    // Bars, slates and overlays are laid out for the fixed program size, so a frame of any other
    // size is refused like a failed allocation.
    if (!frame || frame->width() != FrameGeometry::width ||
        frame->height() != FrameGeometry::height) {
        throw QuelvoError(failure);
    }
    return frame;
}

FrameRef ProgramRenderer::render(const FrameRef& camera, std::int64_t tick, bool testPattern,
                                 const FrameRef& secondary, const PictureInPicture& pip) {
    std::optional<PixelRect> picture;
    if (camera) {
        // Fitted before a frame is requested, so a camera picture that cannot be shown fails
        // without taking one from the pool.
        picture = fitted(*camera, {0, 0, frameWidth, frameHeight});
        if (!picture) throw QuelvoError(cameraUnrenderable);
    }
    std::shared_ptr<ProgramFrame> frame = newFrame("Could not allocate program frame");
    if (camera) {
        letterbox(*camera, *picture, *frame, FrameCompositor::scalePicture);
    } else {
        FrameCompositor::composite(slate_, *frame);
    }
    if (testPattern) drawTestBar(tick, *frame);
    if (secondary && pip.visible) drawPictureInPicture(*secondary, pip, *frame);
    // Blended last, so the scoreboard stays on top of the camera, the test bar and the inset.
    if (overlay_) FrameCompositor::composite(*overlay_, *frame);
    return frame;
}

void ProgramRenderer::drawPictureInPicture(const ProgramFrame& secondary,
                                           const PictureInPicture& pip, ProgramFrame& frame) const {
    // Uses the same placement, style and sport key as drawOverlay, so the inset avoids the board
    // where it is actually painted.
    const Rect box =
        pip.rect(score_.enabled, placement_, score_.resolvedStyle(), score_.sportPreferenceKey());
    const std::optional<PixelRect> picture = fitted(secondary, box);
    // Unlike the main camera, a secondary picture too thin to show is skipped and the tick goes
    // on.
    if (!picture) return;
    // The white rectangle is 3 pixels larger on each side and the black one covers its inside,
    // leaving a white border; black remains visible wherever the fitted picture does not fill the
    // box.
    FrameCompositor::fill(frame, FrameGeometry::pixels(box.outset(3)),
                          FrameCompositor::opaqueWhite);
    FrameCompositor::fill(frame, FrameGeometry::pixels(box), FrameCompositor::opaqueBlack);
    FrameCompositor::scalePicture(secondary, frame, *picture);
}

FrameRef ProgramRenderer::renderPregame(const FrameRef& page) {
    std::shared_ptr<ProgramFrame> frame = newFrame("Could not allocate pregame frame");
    // A page frame too thin to show leaves the slate up.
    const std::optional<PixelRect> picture =
        page ? fitted(*page, {0, 0, frameWidth, frameHeight}) : std::nullopt;
    if (picture) {
        letterbox(*page, *picture, *frame, FrameCompositor::scale);
        return frame;
    }
    // pregameSlate() may have to paint the slate now, and running out of memory there is reported
    // like a failed frame.
    try {
        FrameCompositor::composite(pregameSlate(), *frame);
    } catch (const std::bad_alloc&) {
        throw QuelvoError("Could not allocate pregame frame");
    }
    return frame;
}

FrameRef ProgramRenderer::renderReplay(const FrameRef& replay) {
    std::shared_ptr<ProgramFrame> frame = newFrame("Could not allocate replay frame");
    // The replay handle is dereferenced without a check, so callers must pass a frame.
    FrameCompositor::place(*replay, *frame);
    return frame;
}

FrameRef ProgramRenderer::renderBanner(const FrameRef& finished) {
    // Hands back the same handle without taking a pool frame; with a banner, the finished frame is
    // copied first so that it stays unchanged.
    if (!bannerImage_) return finished;
    std::shared_ptr<ProgramFrame> frame = newFrame("Could not allocate banner frame");
    FrameCompositor::place(*finished, *frame);
    FrameCompositor::composite(*bannerImage_, *frame);
    return frame;
}

// Repaints the board from the stored score and placement, so it must run after either of them
// changes. The position is part of the painted image, which is why a move needs a repaint as well.
void ProgramRenderer::drawOverlay() {
    if (!score_.enabled) {
        overlay_.reset();
        return;
    }
    const ScoreboardStyle style = score_.resolvedStyle();
    const AffineTransform place = translation(placement_, style, score_.sportPreferenceKey());
    const bool top = isTop(placement_);
    try {
        overlay_ = style == ScoreboardStyle::classic
                       ? ClassicScoreboardGraphic::draw(score_, top, logos_, place)
                       : SportsScoreboardGraphics::draw(score_, top, logos_, place);
    } catch (const std::bad_alloc&) {
        // No canvas to paint on: no board rather than the previous score.
        overlay_.reset();
    }
}

void ProgramRenderer::update(const Scoreboard& scoreboard) {
    // There is no equality check here, so an identical scoreboard is painted again too.
    score_ = scoreboard;
    drawOverlay();
}

void ProgramRenderer::update(ScoreboardPlacement placement) {
    if (placement == placement_) return;
    placement_ = placement;
    drawOverlay();
}

void ProgramRenderer::update(const BroadcastBanner& banner) {
    banner_ = banner;
    // Cleared before anything else, so a hidden banner, one without lines or a failed painting all
    // leave no image.
    bannerImage_.reset();
    if (!banner_.visible || banner_.lines().empty()) return;
    try {
        bannerImage_ = BannerGraphic::draw(banner_, banner_.rect(), logos_);
    } catch (const std::bad_alloc&) {
        // No canvas to paint on: the banner stays off rather than showing old text.
    }
}

void ProgramRenderer::setBreakMessage(BreakMessage message) {
    // The first message equal to the initial startingSoon also returns here; the slate is then
    // painted on first use.
    if (message == breakMessage_) return;
    breakMessage_ = message;
    redrawPregameSlate();
}

void ProgramRenderer::setBreakDetails(const BreakScreenDetails& details) {
    if (details == breakDetails_) return;
    breakDetails_ = details;
    redrawPregameSlate();
}

void ProgramRenderer::redrawPregameSlate() {
    // Emptied first, so a failed painting leaves no outdated slate and pregameSlate() tries again.
    pregameSlate_.reset();
    try {
        pregameSlate_ = SlateGraphics::drawBreakSlate(breakMessage_, breakDetails_, logos_);
    } catch (const std::bad_alloc&) {
        // Painted again when the waiting screen next needs it.
    }
}

// The returned reference lasts only until the message or the details change, since redrawing
// replaces the image.
const StillImage& ProgramRenderer::pregameSlate() {
    if (!pregameSlate_) {
        pregameSlate_ = SlateGraphics::drawBreakSlate(breakMessage_, breakDetails_, logos_);
    }
    return *pregameSlate_;
}

}  // namespace quelvo
