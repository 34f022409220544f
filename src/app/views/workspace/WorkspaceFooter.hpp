#pragma once

#include <gtkmm.h>

#include <string>

namespace quelvo {

class BroadcastState;

// The line under the panels: what kind of broadcast this is, and where recordings go.
class WorkspaceFooter : public Gtk::Box {
  public:
    explicit WorkspaceFooter(const BroadcastState& broadcast);

    static std::string modeLine(const BroadcastState& broadcast);
    const Gtk::Label& mode() const { return mode_; }
    const Gtk::Label& recordings() const { return recordings_; }

  private:
    void refresh();

    const BroadcastState& broadcast_;
    Gtk::Label mode_;
    Gtk::Label recordings_;
};

}  // namespace quelvo
