/*
 * Holds the view in an undecorated window that is presented once, then minimized, and given up
 * through `close()`, which the destructor calls too.
 */
#include "web/PregameRenderWindow.hpp"

#include <utility>

namespace quelvo {

PregameRenderWindow::PregameRenderWindow(WebKitWebView* view)
    : window_(GTK_WINDOW(gtk_window_new())) {
    // This reference keeps the pointer valid until the idle call has destroyed the window.
    g_object_ref(window_);
    gtk_window_set_title(window_, title);
    gtk_window_set_decorated(window_, false);
    gtk_window_set_resizable(window_, false);
    gtk_window_set_default_size(window_, width, height);
    gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
    gtk_widget_set_can_target(GTK_WIDGET(view), false);
    gtk_widget_set_can_focus(GTK_WIDGET(view), false);
    gtk_window_set_child(window_, GTK_WIDGET(view));
    gtk_window_present(window_);
    gtk_window_minimize(window_);
}

PregameRenderWindow::~PregameRenderWindow() {
    close();
}

void PregameRenderWindow::close() {
    if (!window_) return;
    // Cleared at once, so a second `close()` does nothing; the idle call gets the window alone,
    // since this object may be gone by then.
    GtkWindow* window = std::exchange(window_, nullptr);
    g_idle_add_once(
        [](gpointer data) {
            auto* closing = GTK_WINDOW(data);
            gtk_window_destroy(closing);
            g_object_unref(closing);
        },
        window);
}

}  // namespace quelvo
