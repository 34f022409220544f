#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/LinuxPlaces.hpp"
#include "games/LocalTeamLibrary.hpp"
#include "games/LocalTeamProfile.hpp"
#include "model/FileChooser.hpp"
#include "views/components/ConfirmationDialog.hpp"
#include "views/components/ViewBinding.hpp"

namespace quelvo {

// The card of one team of a locally set-up broadcast: its name, mascot, colours and logo, edited
// in place, and its place among the saved teams of this computer. Every failure ends up in the
// card's own status line.
class BroadcastTeamEditor : public Gtk::Box {
  public:
    static inline const std::string savedText = "Saved on " + linuxPlaces::thisComputer;
    static constexpr const char* chooserFailedText = "Couldn't open that logo.";

    BroadcastTeamEditor(const std::string& title, ViewBinding<LocalTeamProfile> team,
                        LocalTeamLibrary& library, FileChooser* chooser);
    ~BroadcastTeamEditor() override;

    // Takes the logo of a chosen or dropped file through the library's import.
    void load(const std::filesystem::path& file);
    // A file list dropped on the logo well: the first file only, and only one on this computer.
    bool drop(const Glib::ValueBase& files);

    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& error() const { return error_; }
    const Gtk::Label& status() const { return status_; }
    // "PNG or JPEG · 10 MB max" under the logo buttons.
    Gtk::Label& logoHint() { return *logoHint_; }
    Gtk::ColorButton& primary() { return primary_; }
    Gtk::ColorButton& secondary() { return secondary_; }
    Gtk::Button& logoWell() { return well_; }
    // Shown while the team has logo data that does not decode as a picture, or none.
    const Gtk::Box& logoPlaceholder() const { return placeholder_; }
    bool targeted() const { return targeted_; }
    // The entries of the "Saved teams" menu.
    Gtk::Box& savedTeams() { return savedList_; }
    Gtk::Button& saveButton() { return save_; }
    // Present while the removal is being confirmed.
    ConfirmationDialog* removal() { return removal_.get(); }

  private:
    Gtk::Box& header(const std::string& title);
    Gtk::Box& logoLine(const std::string& title);
    Gtk::Box& colorRow(const std::string& label, Gtk::ColorButton& well,
                       std::string LocalTeamProfile::*colour);
    void edit(const std::function<void(LocalTeamProfile&)>& change);
    void chooseLogo();
    void save();
    void confirmRemoval();
    void remove();
    void pick(const LocalTeamProfile& saved);
    void setTargeted(bool on);
    bool saved() const;
    void refresh();
    void refreshLogo(const LocalTeamProfile& team);
    void refreshSaved();
    void refreshStatus();

    std::string title_;
    ViewBinding<LocalTeamProfile> team_;
    LocalTeamLibrary& library_;
    FileChooser* chooser_;
    std::optional<std::string> message_;
    std::optional<std::string> error_;
    bool targeted_ = false;
    Gtk::MenuButton savedMenu_;
    Gtk::Popover savedPopover_;
    Gtk::Box savedList_{Gtk::Orientation::VERTICAL, 2};
    Gtk::Entry name_;
    Gtk::Entry mascot_;
    Gtk::Button well_;
    Gtk::Box wellFace_{Gtk::Orientation::VERTICAL};
    Gtk::Picture logo_;
    Gtk::Box placeholder_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Button removeLogo_{"Remove logo"};
    Gtk::ColorButton primary_;
    Gtk::ColorButton secondary_;
    Gtk::Button save_;
    Gtk::Button forget_;
    Gtk::Label status_;
    Gtk::Label* logoHint_ = nullptr;
    std::unique_ptr<ConfirmationDialog> removal_;
    bool showing_ = false;
};

}  // namespace quelvo
