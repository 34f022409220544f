#pragma once

#include <gtkmm.h>

#include <functional>

#include "base/LinuxPlaces.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/QuelvoScoreboardColorSetting.hpp"
#include "views/components/StorageSummaryRow.hpp"
#include "views/sheets/BroadcastSheetParts.hpp"
#include "views/sheets/PregameSettings.hpp"

namespace quelvo {

class ContentControls;
class DesktopOpening;
class QuelvoModelDiagnostics;
class RecordingStorageState;
class WebPregameSource;

// The broadcast settings sheet: where the program goes and comes from, the broadcast-wide
// options and the waiting screen, the recordings folder, the provider's console and the help
// section.
class BroadcastSettingsView final : public Gtk::Box {
  public:
    // `content`, `storage` and `pregame` feed the sheet's rows and the waiting-screen block.
    // Without a lifecycle there is no YouTube control to authorize; without `manageAccess` no
    // access to manage.
    BroadcastSettingsView(const BroadcastSheetParts& shown, ContentControls& content,
                          const RecordingStorageState& storage, WebPregameSource& pregame,
                          DesktopOpening& desktop, QuelvoModelDiagnostics& diagnostics,
                          WorkspaceViewState& view, YouTubeLifecycle* youtube,
                          std::function<void()> manageAccess, std::function<void()> showStorage);

    Gtk::Switch& uppercaseNames() { return uppercase_; }
    PregameSettings& pregame() { return pregame_; }
    Gtk::Expander& help() { return help_; }

  private:
    Gtk::Box& summaryRow(const std::string& label, Gtk::Label& value);
    void buildHelp();
    void refresh();
    void refreshYouTube();

    BroadcastSheetParts shown_;
    ContentControls& content_;
    DesktopOpening& desktop_;
    QuelvoModelDiagnostics& diagnostics_;
    WorkspaceViewState& view_;
    YouTubeLifecycle* youtube_;
    std::function<void()> manageAccess_;
    Gtk::Label destination_;
    Gtk::Label source_{linuxPlaces::thisComputerAtStart};
    StorageSummaryRow storage_;
    QuelvoScoreboardColorSetting color_;
    Gtk::Switch uppercase_;
    PregameSettings pregame_;
    Gtk::Label note_;
    Gtk::Button provider_;
    Gtk::Expander help_{"Help & Troubleshooting"};
    Gtk::Box helpContent_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Button setupGuide_{"Setup guide…"};
    Gtk::Box youtubeGroup_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Button authorize_;
    Gtk::Label matchRequest_;
    Gtk::Label schoolNote_{
        "Approval lets Quelvo end this game's YouTube event. Local recording continues."};
    Gtk::Label automation_;
    Gtk::Label connection_;
};

}  // namespace quelvo
