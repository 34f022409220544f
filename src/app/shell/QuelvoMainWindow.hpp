#pragma once

#include <gtkmm.h>

namespace quelvo {

// The main window "Zorvanta Quelvo — Local Broadcast", its title bar hidden behind an untitled
// header bar that keeps moving and resizing. Until the workspace is laid out it holds an empty
// themed workspace.
class QuelvoMainWindow final : public Gtk::ApplicationWindow {
  public:
    static constexpr const char* title = "Zorvanta Quelvo — Local Broadcast";

    QuelvoMainWindow();

    // Emitted each time the window's content is shown.
    sigc::signal<void()>& contentShown() { return contentShown_; }
    // Says, instead of the workspace, that the recording is being finished before quitting.
    void showFinishing();

  private:
    Gtk::HeaderBar header_;
    Gtk::Box workspace_{Gtk::Orientation::VERTICAL};
    Gtk::Label finishing_;
    sigc::signal<void()> contentShown_;
};

}  // namespace quelvo
