#pragma once

#include <gtkmm.h>

#include <optional>

#include "media/LogoFile.hpp"

namespace quelvo {

// The switch for the home team's logo on the banner: the logo, or a picture symbol when there is
// none or it cannot be read, with a badge that says whether the banner carries it.
class BannerLogoButton : public Gtk::Button {
  public:
    BannerLogoButton();

    void show(const std::optional<LogoFile>& logo, bool showLogo);
    // Whether the logo itself is drawn, not the symbol.
    bool showsLogo() const { return picture_.get_visible(); }
    const Gtk::Image& badge() const { return badge_; }

  private:
    void showPicture(const std::optional<LogoFile>& logo);

    Gtk::Overlay layers_;
    Gtk::Box box_;
    Gtk::Picture picture_;
    Gtk::Image placeholder_;
    Gtk::Image badge_;
    std::optional<LogoFile> shown_;
    bool decoded_ = false;
};

}  // namespace quelvo
