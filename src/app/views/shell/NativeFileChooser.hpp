#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "model/FileChooser.hpp"

namespace quelvo {

// The desktop's open or save panel, one at a time, over the window `parent` gives at the moment
// it opens: GTK's own file dialog, which can say why it asks above its files. A save panel
// starts in the folder the last one saved to, else in the user's documents folder.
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
    // The user's documents folder, else the home folder.
    static std::filesystem::path documentsFolder();

  private:
    void answer(int response, const Choice& choice, bool save);

    Parent parent_;
    // Kept until it answers.
    std::unique_ptr<Gtk::FileChooserDialog> panel_;
    std::optional<std::filesystem::path> lastSaveFolder_;
    sigc::connection answer_;
};

}  // namespace quelvo
