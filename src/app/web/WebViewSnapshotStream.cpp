#include "web/WebViewSnapshotStream.hpp"

#include <atomic>
#include <chrono>

#include "base/QuelvoError.hpp"
#include "platform/SerialQueue.hpp"
#include "web/WebKitLibrary.hpp"

namespace quelvo {
namespace {

constexpr auto framePeriod =
    std::chrono::nanoseconds(std::chrono::seconds(1)) / WebViewSnapshotStream::framesPerSecond;
constexpr auto leeway = std::chrono::milliseconds(2);

// A snapshot's texture, released on whichever thread lets go of it last.
using TextureRef = std::shared_ptr<GdkTexture>;

// The texture's pixels as a frame: GDK downloads in memory order B, G, R, A. A texture never
// changes once made, so GDK lets any thread read it.
FrameRef frameOf(GdkTexture* texture, FramePool& pool) {
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    std::shared_ptr<ProgramFrame> frame = pool.make(width, height);
    gdk_texture_download(texture, reinterpret_cast<guchar*>(frame->bytes().data()),
                         frame->bytesPerRow());
    return frame;
}

}  // namespace

// What the frames queue shares with the main thread. A snapshot stays in flight from its
// request until its pixels are handed to the sink, so copies that fall behind hold back requests.
struct WebViewSnapshotStream::Delivery {
    std::shared_ptr<FramePool> pool;
    std::shared_ptr<PregameCaptureSink> sink;
    std::atomic<std::size_t> inFlight = 0;
    std::atomic<std::size_t> delivered = 0;

    // On the frames queue.
    void deliver(const TextureRef& texture) {
        sink->accept(frameOf(texture.get(), *pool));
        ++delivered;
        --inFlight;
    }
};

struct WebViewSnapshotStream::State {
    WebKitWebView* view;
    const std::shared_ptr<Delivery> delivery;
    std::function<void()> stopped;
    GCancellable* cancellable = g_cancellable_new();
    // Copies run here, off the main thread; destroyed with the stream, dropping those not begun.
    SerialQueue frames{"quelvo.pregame.frames"};
    bool running = false;

    State(WebKitWebView* v, std::shared_ptr<FramePool> p, std::shared_ptr<PregameCaptureSink> s,
          std::function<void()> st)
        : view(webKitCast<WebKitWebView>(webkit().web_view_get_type, g_object_ref(v))),
          delivery(std::make_shared<Delivery>(std::move(p), std::move(s))),
          stopped(std::move(st)) {}
    ~State() {
        g_object_unref(cancellable);
        g_object_unref(view);
    }
};

WebViewSnapshotStream::WebViewSnapshotStream(Executor& main, WebKitWebView* view,
                                             std::shared_ptr<FramePool> pool,
                                             std::shared_ptr<PregameCaptureSink> sink,
                                             std::function<void()> stopped)
    : main_(main),
      state_(std::make_shared<State>(view, std::move(pool), std::move(sink), std::move(stopped))) {}

WebViewSnapshotStream::~WebViewSnapshotStream() {
    stop();
}

void WebViewSnapshotStream::start() {
    if (!gtk_widget_get_mapped(GTK_WIDGET(state_->view))) {
        throw QuelvoError("Quelvo could not capture its break screen window. Preview again.");
    }
    state_->running = true;
    timer_ = main_.repeat(main_.clock().now(), framePeriod, leeway, [this] { requestSnapshot(); });
}

void WebViewSnapshotStream::stop() {
    timer_.cancel();
    if (!state_->running) return;
    state_->running = false;
    g_cancellable_cancel(state_->cancellable);
}

std::size_t WebViewSnapshotStream::delivered() const {
    return state_->delivery->delivered;
}

void WebViewSnapshotStream::requestSnapshot() {
    if (!state_->running || state_->delivery->inFlight >= framesInFlight) return;
    ++state_->delivery->inFlight;
    webkit().web_view_get_snapshot(state_->view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                   WEBKIT_SNAPSHOT_OPTIONS_NONE, state_->cancellable,
                                   &WebViewSnapshotStream::snapshotTaken,
                                   new std::shared_ptr<State>(state_));
}

void WebViewSnapshotStream::snapshotTaken(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State> state = *held;
    GError* error = nullptr;
    GdkTexture* taken = webkit().web_view_get_snapshot_finish(
        webKitCast<WebKitWebView>(webkit().web_view_get_type, view), result, &error);
    if (error) g_error_free(error);
    if (!state->running || !taken) {
        --state->delivery->inFlight;
        if (taken) g_object_unref(taken);
        if (!state->running) return;
        state->running = false;
        if (state->stopped) state->stopped();
        return;
    }
    state->frames.post([delivery = state->delivery, texture = TextureRef(taken, g_object_unref)] {
        delivery->deliver(texture);
    });
}

}  // namespace quelvo
