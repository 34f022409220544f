#pragma once

#include <gtkmm.h>

#include <functional>

#include "model/FileChooser.hpp"

namespace quelvo {

// The desktop's open or save panel (a portal where the desktop has one, GTK's own dialog
// otherwise), one at a time, over the window `parent` gives at the moment it opens.
class NativeFileChooser final : public FileChooser {
  public:
    // Null when there is no window to open over.
    using Parent = std::function<Gtk::Window*()>;

    explicit NativeFileChooser(Parent parent) : parent_(std::move(parent)) {}
    // An open panel closes unanswered.
    ~NativeFileChooser() override;
    NativeFileChooser(const NativeFileChooser&) = delete;
    NativeFileChooser& operator=(const NativeFileChooser&) = delete;

    // While a panel is open a second one is not opened, and its choice ends as cancelled.
    void chooseFile(Request request, Choice choice) override;

    // What the panel's answer chose: a confirmed panel without a file, or with one of another
    // place (a network share without a local path), gives nothing to open and is a failure.
    static FileChoice answerOf(int response, const Glib::RefPtr<Gio::File>& file);

  private:
    Parent parent_;
    // Kept until it answers.
    Glib::RefPtr<Gtk::FileChooserNative> panel_;
    sigc::connection answer_;
};

}  // namespace quelvo
