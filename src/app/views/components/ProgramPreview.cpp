#include "views/components/ProgramPreview.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/FrameCompositor.hpp"
#include "media/FramePool.hpp"
#include "views/components/TimingLog.hpp"

namespace quelvo {

namespace {

// Frame clock times are in microseconds; a little slack keeps a 30 Hz store from missing a
// tick to jitter.
constexpr std::int64_t programInterval = 1'000'000 / 30 - 4'000;
constexpr std::int64_t thumbnailInterval = 1'000'000 / 10 - 4'000;

void releaseFrame(gpointer frame) {
    delete static_cast<FrameRef*>(frame);
}

// A texture over the frame's own bytes: the texture holds a reference until GTK lets go of it.
Glib::RefPtr<Gdk::Texture> textureOver(const FrameRef& frame) {
    const auto bytes = frame->bytes();
    GBytes* shared =
        g_bytes_new_with_free_func(bytes.data(), bytes.size(), &releaseFrame, new FrameRef(frame));
    return Gdk::MemoryTexture::create(frame->width(), frame->height(),
                                      Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED,
                                      Glib::wrap(shared), frame->bytesPerRow());
}

// What a monitor shows where no frame is: a shade darker than the window's ground.
Gdk::RGBA clearColour() {
    Gdk::RGBA colour;
    colour.set_rgba(0.025, 0.04, 0.07, 1);
    return colour;
}

std::uint32_t clearPixel() {
    const auto clear = clearColour();
    return FrameCompositor::opaqueBlack | std::uint32_t(std::lround(clear.get_red() * 255)) << 16 |
           std::uint32_t(std::lround(clear.get_green() * 255)) << 8 |
           std::uint32_t(std::lround(clear.get_blue() * 255));
}

// The source scaled into a drawable of the given size from `pool`, aspect-fit over the clear
// colour.
FrameRef drawableOf(const ProgramFrame& source, int width, int height, FramePool& pool) {
    std::shared_ptr<ProgramFrame> target = pool.make(width, height);
    const auto fit = ProgramPreview::aspectFit(source.width(), source.height(), width, height);
    const int x = int(std::lround(fit.x)), y = int(std::lround(fit.y));
    const FrameGeometry::PixelRect picture{x, y,
                                           std::clamp(int(std::lround(fit.width)), 1, width - x),
                                           std::clamp(int(std::lround(fit.height)), 1, height - y)};
    FrameCompositor::fill(*target, {0, 0, width, height}, clearPixel());
    FrameCompositor::scale(source, *target, picture);
    return target;
}

}  // namespace

struct ProgramPreview::Pending {
    std::mutex mutex;
    ProgramPreview* view = nullptr;
    bool inFlight = false;
    // Used on the scaling thread only.
    FramePool pool{thumbnailWidth, thumbnailHeight, 4};
};

struct ProgramPreview::ScaledPicture {
    std::shared_ptr<Pending> pending;
    FrameRef frame;

    static gboolean deliver(gpointer data);
};

ProgramPreview::ProgramPreview(const ProgramFrameStore& frames) : ProgramPreview(frames, nullptr) {}

ProgramPreview::ProgramPreview(const ProgramFrameStore& frames, WorkerPool& scaler)
    : ProgramPreview(frames, &scaler) {}

ProgramPreview::ProgramPreview(const ProgramFrameStore& frames, WorkerPool* scaler)
    : Glib::ObjectBase("QuelvoProgramPreview"),
      frames_(frames),
      ownScaler_(scaler ? nullptr : std::make_unique<WorkerPool>(1, "quelvo.monitor")),
      scaler_(scaler ? *scaler : *ownScaler_),
      thumbnail_(scaler != nullptr),
      pending_(std::make_shared<Pending>()) {
    pending_->view = this;
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(true);
    set_vexpand(true);
}

ProgramPreview::~ProgramPreview() {
    std::lock_guard lock(pending_->mutex);
    pending_->view = nullptr;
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
    if (!(pictureWidth > 0 && pictureHeight > 0 && viewWidth > 0 && viewHeight > 0)) {
        return {0, 0, 0, 0};
    }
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
    if (tick_ == 0) tick_ = add_tick_callback(sigc::mem_fun(*this, &ProgramPreview::onTick));
}

void ProgramPreview::unschedule() {
    if (tick_ != 0) remove_tick_callback(tick_);
    tick_ = 0;
}

bool ProgramPreview::onTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const std::int64_t now = clock->get_frame_time();
    if (now - lastDraw_ < (thumbnail_ ? thumbnailInterval : programInterval)) return true;
    FrameRef latest = frames_.latest();
    const Size drawable = drawableSize();
    if (!latest || drawable.width < 1 || drawable.height < 1) return true;
    if (latest == source_ && drawable == drawn_) return true;
    lastDraw_ = now;
    scale(std::move(latest), drawable);
    return true;
}

// A thumbnail's is fixed; the program monitor's is the view's in device pixels, so that GTK
// puts the picture on screen as it is.
ProgramPreview::Size ProgramPreview::drawableSize() const {
    if (thumbnail_) return {thumbnailWidth, thumbnailHeight};
    const int scale = get_scale_factor();
    return {get_width() * scale, get_height() * scale};
}

void ProgramPreview::show(FrameRef frame) {
    texture_ = textureOver(frame);
    ++framesShown_;
    queue_draw();
    if (!thumbnail_) TimingLog::firstFrameAfterPaint(*this);
}

void ProgramPreview::scale(FrameRef source, Size drawable) {
    {
        std::lock_guard lock(pending_->mutex);
        if (pending_->inFlight) return;
        pending_->inFlight = true;
    }
    if (!source_ && !thumbnail_) TimingLog::mark("program-frame");
    source_ = source;
    drawn_ = drawable;
    scaler_.post([pending = pending_, source = std::move(source), drawable]() mutable {
        auto result = new ScaledPicture{
            pending, drawableOf(*source, drawable.width, drawable.height, pending->pool)};
        // Let go of the program frame before the view hears of the copy, so it goes back to
        // the pool at once rather than whenever this task is destroyed.
        source.reset();
        g_idle_add_full(G_PRIORITY_DEFAULT, &ScaledPicture::deliver, result, nullptr);
    });
}

// Runs on the main loop: hands the copy to the view unless the view is gone.
gboolean ProgramPreview::ScaledPicture::deliver(gpointer data) {
    std::unique_ptr<ScaledPicture> result(static_cast<ScaledPicture*>(data));
    ProgramPreview* view = nullptr;
    {
        std::lock_guard lock(result->pending->mutex);
        result->pending->inFlight = false;
        view = result->pending->view;
    }
    if (view) view->show(std::move(result->frame));
    return G_SOURCE_REMOVE;
}

}  // namespace quelvo
