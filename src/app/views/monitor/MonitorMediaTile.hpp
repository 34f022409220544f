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

    // The words as shown: on up to two lines, or on one in a short picture.
    const Gtk::Label& subtitle() const {
        return shortSubtitle_.get_visible() ? shortSubtitle_ : subtitle_;
    }
    const Gtk::Image& symbol() const { return symbol_; }
    const Gtk::Widget& picture() const { return picture_; }
    Gtk::Picture& image() { return image_; }
    const Gtk::Label& caption() const { return title_; }
    const Gtk::Box& mediaKinds() const { return kinds_; }

  private:
    void refreshGlyph();
    // The height `words` take under the symbol, padded by `padding` on each side.
    int wordsHeight(const Gtk::Label& words, int padding) const;
    // Whether the full symbol over two lines of words fits the picture's height.
    bool twoLinesFit() const;
    // The symbol's size over one line of words.
    int tightSymbolSize() const;

    Gtk::Box content_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Overlay picture_;
    PictureArea area_;
    Gtk::Picture image_;
    Gtk::Box glyph_{Gtk::Orientation::VERTICAL, 5};
    Gtk::Image symbol_;
    Gtk::Label subtitle_;
    TileCaption shortSubtitle_;
    Gtk::Box captionRow_{Gtk::Orientation::HORIZONTAL, 4};
    TileCaption title_;
    Gtk::Box kinds_{Gtk::Orientation::HORIZONTAL, 4};
    bool hasImage_ = false;
    bool hasSymbol_ = false;
    bool hasSubtitle_ = false;
};

}  // namespace quelvo
