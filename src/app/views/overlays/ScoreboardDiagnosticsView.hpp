#pragma once

#include <gtkmm.h>

#include <optional>

#include "views/overlays/ScoreboardDiagnosticsLines.hpp"

namespace quelvo {

// The content of the score diagnostics popover: a score followed through the scoreboard
// pipeline, the clock on air, the score reads, and the freeze mark and save buttons.
class ScoreboardDiagnosticsView : public Gtk::Box {
  public:
    ScoreboardDiagnosticsView();

    // Without lines only the title is shown.
    void show(const std::optional<ScoreboardDiagnosticsLines>& lines);

    sigc::signal<void()>& signalMarkFreeze() { return markFreeze_; }
    sigc::signal<void()>& signalSaveDiagnostics() { return saveDiagnostics_; }

  private:
    void showRows(const std::vector<ScoreboardDiagnosticsLines::Row>& rows);

    Gtk::Label title_;
    Gtk::Box details_{Gtk::Orientation::VERTICAL, 10};
    Gtk::Grid rows_;
    Gtk::Label requests_;
    Gtk::Label lastIssue_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button markFreezeButton_{"Mark freeze"};
    Gtk::Button saveButton_{"Save diagnostics…"};
    Gtk::Label hint_;
    sigc::signal<void()> markFreeze_;
    sigc::signal<void()> saveDiagnostics_;
};

}  // namespace quelvo
