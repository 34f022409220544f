#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace quelvo {

class RecordingList;

// "Local recordings": the stored session folders in the model's order, newest first, each with
// a way to show it, and its health history when it has one, in the file manager. Rows are told
// apart by their whole path; the history file is looked for again at every redraw of the list.
class ReviewPanel : public Gtk::Box {
  public:
    static constexpr const char* emptyHint =
        "Record a short test, then return here. Each session contains playable MOV segments and "
        "a timing manifest.";

    // Shows a file or folder selected in the file manager.
    using Reveal = std::function<void(const std::filesystem::path&)>;

    ReviewPanel(RecordingList& recordings, Reveal reveal);

    Gtk::Button& refreshButton() { return refresh_; }
    const Gtk::Label& hint() const { return hint_; }
    // The rows, in list order.
    const std::vector<Gtk::Box*>& rows() const { return rows_; }

  protected:
    void on_map() override;

  private:
    void rebuildRows();
    Gtk::Box& rowFor(const std::filesystem::path& folder);

    RecordingList& recordings_;
    Reveal reveal_;
    Gtk::Button refresh_{"Refresh"};
    Gtk::Label hint_{emptyHint};
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 16};
    std::vector<Gtk::Box*> rows_;
};

}  // namespace quelvo
