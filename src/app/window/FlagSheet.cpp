/*
 * Ties a modal window's life to a published flag: a change runs follow(), which opens or closes
 * the window to match. The close button goes the same way, by clearing the flag.
 */
#include "window/FlagSheet.hpp"

namespace quelvo {

FlagSheet::FlagSheet(Gtk::Widget& anchor, Published<bool>& flag, std::string title, Content content)
    : anchor_(anchor), flag_(flag), title_(std::move(title)), make_(std::move(content)) {
    flag_.changed().connect(sigc::mem_fun(*this, &FlagSheet::follow));
}

FlagSheet::~FlagSheet() {
    if (!window_) return;
    window_->unset_child();
    window_->destroy();
}

void FlagSheet::follow() {
    if (flag_.get()) {
        open();
    } else {
        close();
    }
}

void FlagSheet::open() {
    if (window_) return;
    content_ = make_();
    window_ = std::make_unique<Gtk::Window>();
    window_->set_title(title_);
    window_->set_modal(true);
    window_->set_resizable(false);
    if (auto* parent = dynamic_cast<Gtk::Window*>(anchor_.get_root())) {
        window_->set_transient_for(*parent);
    }
    window_->set_child(*content_);
    window_->signal_close_request().connect(
        [this] {
            // Clearing the flag reaches close() through follow(); returning true keeps GTK from
            // destroying the window itself.
            if (flag_.get()) flag_.assign(false);
            return true;
        },
        false);
    window_->present();
}

// The window and its content go once the handler that closed them has returned.
void FlagSheet::close() {
    if (!window_) return;
    // Ownership moves to the idle callback, so window_ is empty at once and the sheet can open
    // again before the old window is destroyed.
    std::shared_ptr<Gtk::Window> window(window_.release());
    std::shared_ptr<Gtk::Widget> content(content_.release());
    window->unset_child();
    window->hide();
    Glib::signal_idle().connect_once([window, content] { window->destroy(); });
}

}  // namespace quelvo
