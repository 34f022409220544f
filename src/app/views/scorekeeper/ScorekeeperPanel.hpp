#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/ScorekeeperBrowser.hpp"

namespace quelvo {

// The embedded scorekeeper page with its header of controls: back to the broadcast, access,
// display size, reload and the browser fallback; in sign-in mode the access-link entry; the
// browser's message and its progress. The browser decides everything; the panel only calls it.
class ScorekeeperPanel : public Gtk::Box {
  public:
    struct Actions {
        std::function<void()> openBrowser;
        std::function<void()> returnToBroadcast;
        // None: no "Manage access…" button.
        std::function<void()> manageApproval;
    };

    static constexpr const char* accessNote =
        "Sign in with email in Zorvanta Live. Paste the emailed sign-in link here, or a scoring "
        "link for this game. Broadcast codes do not grant scoring access.";

    // `browser` outlives the panel; the header views, when given, are the panel's.
    ScorekeeperPanel(ScorekeeperBrowser& browser, Actions actions,
                     std::unique_ptr<Gtk::Widget> accessControl = nullptr,
                     std::unique_ptr<Gtk::Widget> accessStatus = nullptr);
    ~ScorekeeperPanel() override;

    // The back button of both scorekeeper panels.
    static void makeBackButton(Gtk::Button& button, std::function<void()> returnToBroadcast);
    // A scale as the display-size menu names it: 0.85 is "85%".
    static std::string percentage(double scale);

  private:
    void buildHeader();
    void buildSizeMenu();
    void buildAccessEntry();
    void showScale();
    void showPage();
    void showMessage();
    void submitLink();
    void closeAccess();

    ScorekeeperBrowser& browser_;
    Actions actions_;
    std::unique_ptr<Gtk::Widget> accessControl_;
    std::unique_ptr<Gtk::Widget> accessStatus_;
    std::vector<sigc::connection> connections_;

    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Button back_;
    Gtk::Button manage_{"Manage access\u2026"};
    Gtk::ToggleButton access_{"Access"};
    Gtk::Box spacer_;
    Gtk::MenuButton size_;
    Gtk::Popover sizePopover_;
    Gtk::Box sizeItems_{Gtk::Orientation::VERTICAL, 2};
    std::vector<std::unique_ptr<Gtk::Button>> sizeButtons_;
    std::vector<std::unique_ptr<Gtk::Image>> sizeChecks_;
    Gtk::Button reload_;
    Gtk::Button openBrowser_;
    Gtk::Box accessEntry_{Gtk::Orientation::VERTICAL, 6};
    Gtk::Label note_{accessNote};
    Gtk::Entry link_;
    Gtk::Button openLink_{"Open link"};
    Gtk::Label message_;
    Gtk::Spinner progress_;
    Gtk::Box page_{Gtk::Orientation::VERTICAL};
    Gtk::Widget* pageView_ = nullptr;
    Gtk::Label noPage_{"Load a Zorvanta game to keep score here."};
    Gtk::Box noPageSpace_;
};

}  // namespace quelvo
