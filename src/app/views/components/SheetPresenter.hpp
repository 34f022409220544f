#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/Published.hpp"

namespace quelvo {

// Presents the main window's sheets and confirmations one at a time, each a modal window over
// the main window shown exactly while its flag is true. A sheet asked for while another is open
// waits until that one closes; of several waiting, the one added first opens first. However a
// sheet closes, its flag goes back to false.
class SheetPresenter {
  public:
    // Builds the sheet's window; `dismiss` closes it from within.
    using Open = std::function<std::unique_ptr<Gtk::Window>(std::function<void()> dismiss)>;

    // `parent` is the main window, once there is one.
    explicit SheetPresenter(std::function<Gtk::Window*()> parent);
    ~SheetPresenter();
    SheetPresenter(const SheetPresenter&) = delete;
    SheetPresenter& operator=(const SheetPresenter&) = delete;

    // `closed` runs after the sheet closed, whichever way it closed.
    void add(Published<bool, Unowned>& flag, Open open, std::function<void()> closed = nullptr);
    // The open sheet's window; null when none is open.
    Gtk::Window* shown() const { return window_.get(); }

  private:
    struct Sheet {
        Published<bool, Unowned>* flag;
        Open open;
        std::function<void()> closed;
    };
    void update();
    void present(std::size_t index);
    void finish();

    std::function<Gtk::Window*()> parent_;
    std::vector<Sheet> sheets_;
    std::vector<sigc::connection> connections_;
    std::optional<std::size_t> current_;
    std::unique_ptr<Gtk::Window> window_;
    // Closed windows go once their own handlers have returned.
    std::vector<std::unique_ptr<Gtk::Window>> retired_;
    sigc::connection retiring_;
};

}  // namespace quelvo
