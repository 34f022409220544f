#pragma once

#include <gtkmm.h>

#include "model/presentation/MediaTileState.hpp"
#include "views/monitor/PictureArea.hpp"
#include "views/monitor/TileCaption.hpp"

namespace quelvo {

// One tile of the media row: a 16:9 picture area with a symbol and a subtitle, or an image in
// their place, and the caption under it with the photo and sound marks; red while its content
// is on program.
class MonitorMediaTile : public Gtk::Button {
  public:
    MonitorMediaTile();
    void show(const MediaTileState& state);
    // The picture that replaces symbol and subtitle; none shows them.
    void showImage(const Glib::RefPtr<Gdk::Texture>& texture);

    const Gtk::Label& subtitle() const { return subtitle_; }
    const Gtk::Image& symbol() const { return symbol_; }
    const Gtk::Widget& picture() const { return picture_; }
    Gtk::Picture& image() { return image_; }
    const Gtk::Label& caption() const { return title_; }
    const Gtk::Box& mediaKinds() const { return kinds_; }

  private:
    void refreshGlyph();
    // Whether the symbol and the subtitle fit the picture's height together.
    bool symbolFits() const;

    Gtk::Box content_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Overlay picture_;
    PictureArea area_;
    Gtk::Picture image_;
    Gtk::Box glyph_{Gtk::Orientation::VERTICAL, 5};
    Gtk::Image symbol_;
    Gtk::Label subtitle_;
    Gtk::Box captionRow_{Gtk::Orientation::HORIZONTAL, 4};
    TileCaption title_;
    Gtk::Box kinds_{Gtk::Orientation::HORIZONTAL, 4};
    bool hasImage_ = false;
    bool hasSymbol_ = false;
};

}  // namespace quelvo
