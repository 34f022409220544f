#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/presentation/WorkspaceViewState.hpp"
#include "platform/Clock.hpp"
#include "views/workspace/LiveStatusChip.hpp"

namespace quelvo {

class BroadcastState;
class OutputControl;
class YouTubeControl;

// The window's top row: the logo (the about window), the title with the engine label, the
// live-status chip with its counter while output is active, and the settings route, which names
// the window's settings action as the menu's item does. In the main window it is the window's one
// bar: it holds the menus and the window buttons too.
class WindowHeader : public Gtk::Box {
  public:
    // The first of `logoCandidates` that loads as an image is the logo; none shows no button.
    // A layout preview says so in place of the engine label.
    WindowHeader(const BroadcastState& broadcast, const OutputControl& output,
                 const YouTubeControl& youtube, bool layoutPreview, WorkspaceViewState& view,
                 const WallClock& clock, const std::vector<std::filesystem::path>& logoCandidates);
    ~WindowHeader() override;

    // "SETTINGS: " and where the program goes.
    static std::string settingsLabel(bool localOnly, bool relayTest, const std::string& provider);

    // Takes `menus` at the end of the row, beside the window buttons the desktop's layout names
    // (on either side).
    void holdWindowBar(Gtk::Widget& menus);

    const LiveStatusChip& chip() const { return chip_; }
    const Gtk::Button* logo() const { return logo_; }

  private:
    void addLogo(const std::vector<std::filesystem::path>& candidates);
    void refresh();
    bool tick();
    LiveChip::Input chipInput() const;

    const BroadcastState& broadcast_;
    const OutputControl& output_;
    const YouTubeControl& youtube_;
    WorkspaceViewState& view_;
    const WallClock& clock_;
    Gtk::Button* logo_ = nullptr;
    Gtk::Label engineLabel_;
    LiveStatusChip chip_;
    Gtk::Button settings_;
    Gtk::Label settingsText_;
    sigc::connection everySecond_;
    Gtk::WindowControls leadingControls_{Gtk::PackType::START};
    Gtk::WindowControls trailingControls_{Gtk::PackType::END};
};

}  // namespace quelvo
