#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "games/LocalTeamLibrary.hpp"
#include "games/LocalTeamProfile.hpp"
#include "model/FileChooser.hpp"
#include "window/ViewBinding.hpp"

namespace quelvo {

// One team of the branding page: its name, mascot, colours and logo, saved to or picked from the
// team library. Its own problems show in the editor; the library's in the page.
class BroadcastTeamEditor : public Gtk::Box {
  public:
    BroadcastTeamEditor(const std::string& title, ViewBinding<LocalTeamProfile> team,
                        LocalTeamLibrary& library, FileChooser* chooser);

    // Takes the logo of a chosen file through the library's import.
    void importLogo(const std::filesystem::path& file);
    const Gtk::Label& error() const { return error_; }
    const Gtk::Label& message() const { return message_; }
    Gtk::ColorButton& primary() { return primary_; }
    Gtk::ColorButton& secondary() { return secondary_; }
    Gtk::Picture& logo() { return logo_; }
    Gtk::Button& saveButton() { return save_; }

  private:
    void edit(const std::function<void(LocalTeamProfile&)>& change);
    void chooseLogo();
    void save();
    void pick(guint index);
    void showTeam();
    void refreshSaved();
    void setProblem(const std::string& error, const std::string& message);

    ViewBinding<LocalTeamProfile> team_;
    LocalTeamLibrary& library_;
    FileChooser* chooser_;
    Gtk::Entry name_;
    Gtk::Entry mascot_;
    Gtk::ColorButton primary_;
    Gtk::ColorButton secondary_;
    Gtk::Picture logo_;
    Gtk::DropDown saved_;
    Gtk::Button save_;
    Gtk::Label message_;
    Gtk::Label error_;
    bool showing_ = false;
};

}  // namespace quelvo
