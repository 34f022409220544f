#pragma once

#include <webkit/webkit.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "media/FramePool.hpp"
#include "platform/Executor.hpp"
#include "web/PregameCaptureSink.hpp"

namespace quelvo {

// The capture of one web view: a snapshot of what it shows at most 30 times a second, with at
// most 3 asked for and not yet delivered, each copied into a pool frame and handed to the sink
// on the frames queue "quelvo.pregame.frames", so the main thread only asks and receives. Lives
// on the main thread.
class WebViewSnapshotStream {
  public:
    static constexpr std::size_t framesInFlight = 3;
    static constexpr int framesPerSecond = 30;

    // `stopped` runs on the main thread when the view can no longer be captured; never after
    // `stop()`.
    WebViewSnapshotStream(Executor& main, WebKitWebView* view, std::shared_ptr<FramePool> pool,
                          std::shared_ptr<PregameCaptureSink> sink, std::function<void()> stopped);
    ~WebViewSnapshotStream();
    WebViewSnapshotStream(const WebViewSnapshotStream&) = delete;
    WebViewSnapshotStream& operator=(const WebViewSnapshotStream&) = delete;

    // Throws QuelvoError when the view is not on screen, so nothing of it can be captured.
    void start();
    // No snapshot is asked for and none delivered from now on; snapshots under way are dropped.
    void stop();

    // Snapshots delivered to the sink so far.
    std::size_t delivered() const;

  private:
    struct Delivery;
    struct State;
    static void snapshotTaken(GObject* view, GAsyncResult* result, gpointer data);
    void requestSnapshot();

    Executor& main_;
    std::shared_ptr<State> state_;
    TimerHandle timer_;
};

}  // namespace quelvo
