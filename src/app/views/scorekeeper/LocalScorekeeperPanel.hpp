#pragma once

#include <gtkmm.h>

#include <functional>

#include "base/LinuxPlaces.hpp"
#include "web/LocalScorekeeper.hpp"

namespace quelvo {

// The local scorekeeper in the main window's right-hand column: a header row (back to the
// broadcast controls, the local-only sign, export and reload), the host's last problem in
// orange, and the page itself.
class LocalScorekeeperPanel : public Gtk::Box {
  public:
    static inline const std::string localHelp =
        "Local scoring · saved on " + linuxPlaces::thisComputer + ". No internet required.";
    static constexpr const char* exportHelp = "Export local scoring history";
    static constexpr const char* reloadHelp = "Reload saved game";

    LocalScorekeeperPanel(LocalScorekeeper& browser, std::function<void()> back,
                          std::function<void()> exportHistory);

    const Gtk::Label& issue() const { return issue_; }

  private:
    void showIssue();
    void showPage();

    LocalScorekeeper& browser_;
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button back_;
    Gtk::Image local_;
    Gtk::Button export_;
    Gtk::Button reload_;
    Gtk::Label issue_;
    Gtk::Box page_{Gtk::Orientation::VERTICAL};
    WebKitWebView* shown_ = nullptr;
};

}  // namespace quelvo
