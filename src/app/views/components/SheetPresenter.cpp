/*
 * Keeps at most one sheet window open, driven by boolean flags. A flag change runs update, which
 * either finishes the open sheet or presents the first one whose flag is true; finish then calls
 * update again for those waiting.
 */
#include "views/components/SheetPresenter.hpp"

namespace quelvo {

SheetPresenter::SheetPresenter(std::function<Gtk::Window*()> parent) : parent_(std::move(parent)) {}

SheetPresenter::~SheetPresenter() {
    // The order matters: with the connections cut and current_ empty, hiding the window reaches
    // finish, which returns at once instead of opening another sheet.
    for (auto& connection : connections_) connection.disconnect();
    retiring_.disconnect();
    current_.reset();
    if (window_) window_->hide();
}

void SheetPresenter::add(Published<bool, Unowned>& flag, Open open, std::function<void()> closed) {
    sheets_.push_back({&flag, std::move(open), std::move(closed)});
    connections_.push_back(flag.changed().connect([this] { update(); }));
    // A flag that is already true opens its sheet without waiting for a change.
    update();
}

void SheetPresenter::update() {
    if (current_) {
        if (!sheets_[*current_].flag->get()) finish();
        return;
    }
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        if (sheets_[i].flag->get()) return present(i);
    }
}

void SheetPresenter::present(std::size_t index) {
    Published<bool, Unowned>& flag = *sheets_[index].flag;
    current_ = index;
    window_ = sheets_[index].open([&flag] { flag.assign(false); });
    Gtk::Window* window = window_.get();
    if (Gtk::Window* parent = parent_ ? parent_() : nullptr) window->set_transient_for(*parent);
    window->set_modal(true);
    window->set_hide_on_close(true);
    window->signal_hide().connect([this, window] {
        // finish empties window_ before hiding, so its own hide does not match here and only a
        // close from elsewhere does.
        if (window_.get() == window) finish();
    });
    window->present();
}

void SheetPresenter::finish() {
    if (!current_) return;
    const Sheet& sheet = sheets_[*current_];
    current_.reset();
    std::unique_ptr<Gtk::Window> window = std::move(window_);
    window->hide();
    retired_.push_back(std::move(window));
    // One idle call clears all the windows retired until it runs.
    if (!retiring_.connected()) {
        retiring_ = Glib::signal_idle().connect([this] {
            retired_.clear();
            return false;
        });
    }
    if (sheet.flag->get()) sheet.flag->assign(false);
    if (sheet.closed) sheet.closed();
    update();
}

}  // namespace quelvo
