/*
 * Turns GTK's asynchronous clipboard read into a plain call by running the main loop until the
 * answer is in, and supplies a writer that refuses from an idle callback.
 */
#include "ClipboardReading.hpp"

#include <gtkmm.h>

#include "app/views/ViewProbe.hpp"

namespace quelvo::window_test {

std::optional<std::string> clipboardText() {
    auto clipboard = Gdk::Display::get_default()->get_clipboard();
    bool done = false;
    std::optional<std::string> text;
    clipboard->read_text_async([&](Glib::RefPtr<Gio::AsyncResult>& result) {
        try {
            // Throws when the text cannot be read; `text` then stays empty, and `done` still ends
            // the wait.
            text = clipboard->read_text_finish(result);
        } catch (const Glib::Error&) {
        }
        done = true;
    });
    view_test::iterateUntil([&] { return done; });
    return text;
}

ClipboardWriter refusingClipboard(bool& answered) {
    return [&answered](const std::string&, std::function<void(bool)> done) {
        Glib::signal_idle().connect_once([&answered, done] {
            done(false);
            answered = true;
        });
    };
}

}  // namespace quelvo::window_test
