#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace quelvo {

// The window "Quelvo Break Screen Source" that holds the waiting page's web view. It is shown,
// minimized, because a view that was never presented draws nothing to capture; it takes no
// pointer or key input. Closing it from inside one of the view's own signals would destroy the
// view while WebKit still uses it, so `close()` leaves that to the main loop's next idle turn.
class PregameRenderWindow {
  public:
    static constexpr const char* title = "Quelvo Break Screen Source";
    static constexpr int width = 1280;
    static constexpr int height = 720;

    explicit PregameRenderWindow(WebKitWebView* view);
    ~PregameRenderWindow();
    PregameRenderWindow(const PregameRenderWindow&) = delete;
    PregameRenderWindow& operator=(const PregameRenderWindow&) = delete;

    void close();

  private:
    GtkWindow* window_;
};

}  // namespace quelvo
