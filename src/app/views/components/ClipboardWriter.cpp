/*
 * Writes text to the default display's clipboard, then reads it back to learn whether it arrived.
 */
#include "views/components/ClipboardWriter.hpp"

#include <gtkmm.h>

namespace quelvo {

ClipboardWriter displayClipboard() {
    return [](const std::string& text, std::function<void(bool)> done) {
        auto clipboard = Gdk::Display::get_default()->get_clipboard();
        clipboard->set_text(text);
        // The callback holds the clipboard and the text until the read finishes, after this call
        // has returned. A failed read answers false.
        clipboard->read_text_async(
            [clipboard, text, done = std::move(done)](Glib::RefPtr<Gio::AsyncResult>& result) {
                bool accepted = false;
                try {
                    accepted = std::string(clipboard->read_text_finish(result)) == text;
                } catch (const Glib::Error&) {
                    accepted = false;
                }
                done(accepted);
            });
    };
}

}  // namespace quelvo
