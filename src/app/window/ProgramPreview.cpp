/*
 * Draws the newest frame of a store, aspect-fit, in time with the widget's frame clock. While the
 * view is active and mapped, onTick() limits the rate and passes over a frame already taken;
 * show() wraps a new one in a texture, which snapshot_vfunc() paints. With a scaler, the frame
 * first goes through scale() to a worker, which makes a thumbnail and posts it back to the main
 * loop. View and worker share a Pending record, so a result that arrives after the view is gone is
 * dropped.
 */
#include "window/ProgramPreview.hpp"

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "media/FramePool.hpp"
#include "window/TimingLog.hpp"
#include "window/WindowTheme.hpp"

namespace quelvo {

namespace {

// Frame clock times are in microseconds; a little slack keeps a 30 Hz store from missing a
// tick to jitter.
constexpr std::int64_t programInterval = 1'000'000 / 30 - 4'000;
// This is 100,000 - 4,000 = 96,000 microseconds: on a 60 Hz clock the fifth tick, near 83,333, is
// too early and the sixth, near 100,000, passes.
constexpr std::int64_t thumbnailInterval = 1'000'000 / 10 - 4'000;

void releaseFrame(gpointer frame) {
    delete static_cast<FrameRef*>(frame);
}

// A texture over the frame's own bytes: the texture holds a reference until GTK lets go of it.
Glib::RefPtr<Gdk::Texture> textureOver(const FrameRef& frame) {
    const auto bytes = frame->bytes();
    // The bytes are not copied. The new FrameRef keeps the frame alive for them, and
    // releaseFrame() deletes it when the last user of the bytes is done.
    GBytes* shared =
        g_bytes_new_with_free_func(bytes.data(), bytes.size(), &releaseFrame, new FrameRef(frame));
    return Gdk::MemoryTexture::create(frame->width(), frame->height(),
                                      Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED,
                                      Glib::wrap(shared), frame->bytesPerRow());
}

Gdk::RGBA clearColour() {
    Gdk::RGBA colour;
    colour.set_rgba(WindowTheme::monitorClear.red, WindowTheme::monitorClear.green,
                    WindowTheme::monitorClear.blue, 1);
    return colour;
}

FramePool& thumbnailPool() {
    static FramePool pool(ProgramPreview::thumbnailWidth, ProgramPreview::thumbnailHeight);
    return pool;
}

// The source scaled into a thumbnail, aspect-fit over the clear colour.
FrameRef thumbnailOf(const ProgramFrame& source) {
    std::shared_ptr<ProgramFrame> target = thumbnailPool().make();
    const auto fit =
        ProgramPreview::aspectFit(source.width(), source.height(), ProgramPreview::thumbnailWidth,
                                  ProgramPreview::thumbnailHeight);
    const auto clear = clearColour();
    // Packs the colour as 0xAARRGGBB, which a little-endian machine stores as B, G, R, A, the byte
    // order textureOver() declares.
    const std::uint32_t pixel = 0xff000000u |
                                std::uint32_t(std::lround(clear.get_red() * 255)) << 16 |
                                std::uint32_t(std::lround(clear.get_green() * 255)) << 8 |
                                std::uint32_t(std::lround(clear.get_blue() * 255));
    for (int y = 0; y < target->height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target->row(y).data());
        std::fill(row, row + target->width(), pixel);
    }
    const int x = int(std::lround(fit.x)), y = int(std::lround(fit.y));
    // A very narrow or flat source could round to zero; the scaler needs at least one pixel each
    // way.
    const int width = std::max(1, int(std::lround(fit.width)));
    const int height = std::max(1, int(std::lround(fit.height)));
    // Writing starts at row y, 4 * x bytes in at four bytes a pixel, so the bars around the
    // picture keep the clear colour.
    libyuv::ARGBScale(reinterpret_cast<const std::uint8_t*>(source.bytes().data()),
                      int(source.bytesPerRow()), source.width(), source.height(),
                      reinterpret_cast<std::uint8_t*>(target->row(y).data()) + 4 * x,
                      int(target->bytesPerRow()), width, height, libyuv::kFilterBilinear);
    return target;
}

}  // namespace

// Shared by the view and its scaling tasks, so it can outlive the view. The mutex guards both
// fields, as the worker pool and the main loop hold the record at the same time.
struct ProgramPreview::Pending {
    std::mutex mutex;
    ProgramPreview* view = nullptr;
    bool inFlight = false;
};

struct ProgramPreview::ScaledThumbnail {
    std::shared_ptr<Pending> pending;
    FrameRef frame;

    static gboolean deliver(gpointer data);
};

ProgramPreview::ProgramPreview(const ProgramFrameStore& frames)
    : Glib::ObjectBase("QuelvoProgramPreview"), frames_(frames) {
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(true);
    set_vexpand(true);
}

ProgramPreview::ProgramPreview(const ProgramFrameStore& frames, WorkerPool& scaler)
    : ProgramPreview(frames) {
    scaler_ = &scaler;
    pending_ = std::make_shared<Pending>();
    pending_->view = this;
}

ProgramPreview::~ProgramPreview() {
    if (pending_) {
        std::lock_guard lock(pending_->mutex);
        // A thumbnail still on its way finds null here and is freed without being shown.
        pending_->view = nullptr;
    }
}

void ProgramPreview::setActive(bool active) {
    active_ = active;
    if (active && get_mapped()) {
        schedule();
    } else {
        unschedule();
    }
}

ProgramPreview::Rect ProgramPreview::aspectFit(double pictureWidth, double pictureHeight,
                                               double viewWidth, double viewHeight) {
    // Written as a negated test so that a NaN size also gives the empty rectangle.
    if (!(pictureWidth > 0 && pictureHeight > 0 && viewWidth > 0 && viewHeight > 0)) {
        return {0, 0, 0, 0};
    }
    // The smaller ratio makes the whole picture fit: 1920x1080 in 400x300 takes 400 / 1920, giving
    // 400x225 placed at y = 37.5.
    const double scale = std::min(viewHeight / pictureHeight, viewWidth / pictureWidth);
    const double width = pictureWidth * scale, height = pictureHeight * scale;
    return {(viewWidth - width) / 2, (viewHeight - height) / 2, width, height};
}

void ProgramPreview::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const int width = get_width(), height = get_height();
    snapshot->append_color(clearColour(), Gdk::Rectangle(0, 0, width, height));
    if (!texture_) return;
    const Rect fit = aspectFit(texture_->get_width(), texture_->get_height(), width, height);
    // A collapsed view has no room for the picture; scaling it to nothing is an error.
    if (fit.width < 1 || fit.height < 1) return;
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(float(fit.x), float(fit.y), float(fit.width), float(fit.height));
    snapshot->append_texture(texture_, &bounds);
}

void ProgramPreview::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    // Asks for no space of its own, so the size comes from the parent and the expand flags; -1
    // means no baseline.
    minimum = 0;
    natural = 0;
    minimumBaseline = naturalBaseline = -1;
}

void ProgramPreview::on_map() {
    Gtk::Widget::on_map();
    if (active_) schedule();
}

void ProgramPreview::on_unmap() {
    unschedule();
    Gtk::Widget::on_unmap();
}

void ProgramPreview::schedule() {
    // A zero tick_ means no callback is installed, which makes repeated calls harmless whether
    // they come from setActive() or from mapping.
    if (tick_ == 0) tick_ = add_tick_callback(sigc::mem_fun(*this, &ProgramPreview::onTick));
}

void ProgramPreview::unschedule() {
    if (tick_ != 0) remove_tick_callback(tick_);
    tick_ = 0;
}

bool ProgramPreview::onTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const std::int64_t now = clock->get_frame_time();
    if (now - lastDraw_ < (scaler_ ? thumbnailInterval : programInterval)) return true;
    FrameRef latest = frames_.latest();
    // Returns before lastDraw_ is touched, so a frame that arrives late is taken at the next tick
    // instead of after another full interval.
    if (!latest || latest == source_) return true;
    lastDraw_ = now;
    if (scaler_) {
        scale(std::move(latest));
    } else {
        source_ = latest;
        show(std::move(latest));
    }
    return true;
}

void ProgramPreview::show(FrameRef frame) {
    texture_ = textureOver(frame);
    ++framesShown_;
    queue_draw();
    if (!scaler_) TimingLog::firstFrameAfterPaint(*this);
}

void ProgramPreview::scale(FrameRef source) {
    {
        std::lock_guard lock(pending_->mutex);
        // One thumbnail is made at a time. source_ is still unchanged here, so the store's latest
        // frame is tried again after the next interval rather than being taken for one already
        // shown.
        if (pending_->inFlight) return;
        pending_->inFlight = true;
    }
    source_ = source;
    scaler_->post([pending = pending_, source = std::move(source)]() mutable {
        // The result passes through the idle source as a raw pointer, and deliver() takes
        // ownership of it.
        auto result = new ScaledThumbnail{pending, thumbnailOf(*source)};
        // Let go of the program frame before the view hears of the copy, so it goes back to
        // the pool at once rather than whenever this task is destroyed.
        source.reset();
        g_idle_add_full(G_PRIORITY_DEFAULT, &ScaledThumbnail::deliver, result, nullptr);
    });
}

// Runs on the main loop: hands the thumbnail to the view unless the view is gone.
gboolean ProgramPreview::ScaledThumbnail::deliver(gpointer data) {
    std::unique_ptr<ScaledThumbnail> result(static_cast<ScaledThumbnail*>(data));
    ProgramPreview* view = nullptr;
    {
        std::lock_guard lock(result->pending->mutex);
        // Cleared even when the view is gone, and before the thumbnail is shown, so the next tick
        // may post again.
        result->pending->inFlight = false;
        view = result->pending->view;
    }
    // Called outside the lock; this relies on the view being destroyed on the main loop too, so it
    // cannot go between the read above and this call.
    if (view) view->show(std::move(result->frame));
    return G_SOURCE_REMOVE;
}

}  // namespace quelvo
