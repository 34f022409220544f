/*
 * Draws a media tile from a MediaTileState and fits its symbol and words to the height of the
 * picture area. show() and showImage() record in three flags what there is to display, then call
 * refreshGlyph(), which decides what is visible and at what size. The same method runs when area_
 * reports a new width, since the width sets the picture's height.
 */
#include "views/monitor/MonitorMediaTile.hpp"

#include <algorithm>

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

using TileParts::mark;

namespace {

constexpr int symbolSize = 23;
// A short picture keeps its symbol at this size at least, with the words on one line below it.
constexpr int smallestSymbol = 12;
// Each padding serves both as the margin around the glyph and as the gap between its parts. The
// height sums below count on this: two paddings for the margins, one for the gap over the words.
constexpr int glyphPadding = 5;
constexpr int tightPadding = 2;

}  // namespace

MonitorMediaTile::MonitorMediaTile() {
    add_css_class("quelvo-tile");
    add_css_class("quelvo-media-tile");
    set_hexpand(true);
    TileParts::stylePicture(picture_, area_);
    image_.set_content_fit(Gtk::ContentFit::CONTAIN);
    image_.set_margin(3);
    image_.set_can_target(false);
    image_.set_visible(false);
    picture_.add_overlay(image_);
    symbol_.set_pixel_size(symbolSize);
    subtitle_.add_css_class("quelvo-caption-2");
    subtitle_.set_lines(2);
    subtitle_.set_wrap(true);
    subtitle_.set_ellipsize(Pango::EllipsizeMode::END);
    subtitle_.set_justify(Gtk::Justification::CENTER);
    // TileCaption gives itself this class when constructed. These words are a subtitle, so they
    // drop the caption's style but keep its shrinking.
    shortSubtitle_.remove_css_class("quelvo-tile-caption");
    shortSubtitle_.set_visible(false);
    glyph_.set_margin(glyphPadding);
    glyph_.set_valign(Gtk::Align::CENTER);
    glyph_.set_halign(Gtk::Align::CENTER);
    glyph_.append(symbol_);
    glyph_.append(subtitle_);
    glyph_.append(shortSubtitle_);
    picture_.add_overlay(glyph_);
    area_.signalResized().connect(sigc::mem_fun(*this, &MonitorMediaTile::refreshGlyph));
    for (const char* kind : {"photo", "waveform"}) {
        auto& mark = QuelvoSymbols::image(kind);
        mark.set_pixel_size(12);
        Accessibility::hidden(mark, true);
        kinds_.append(mark);
    }
    captionRow_.set_halign(Gtk::Align::CENTER);
    captionRow_.add_css_class("quelvo-media-caption");
    captionRow_.append(title_);
    captionRow_.append(kinds_);
    content_.append(picture_);
    content_.append(captionRow_);
    set_child(content_);
}

void MonitorMediaTile::show(const MediaTileState& state) {
    mark(*this, "on-program", state.active);
    QuelvoSymbols::show(symbol_, state.symbol);
    hasSymbol_ = !state.symbol.empty();
    // Outside text (a clip's title) is shown as it is, never as markup.
    subtitle_.set_text(state.subtitle);
    shortSubtitle_.set_text(state.subtitle);
    hasSubtitle_ = !state.subtitle.empty();
    title_.set_text(state.title);
    kinds_.set_visible(state.showsMediaKinds);
    set_sensitive(state.enabled);
    if (state.help.empty()) {
        if (get_has_tooltip()) set_has_tooltip(false);
    } else {
        WidgetUpdates::tooltip(*this, state.help);
    }
    Accessibility::label(*this, state.label);
    Accessibility::value(*this, state.value);
    // With an image in the state, the present picture stays until showImage() brings the next one,
    // so a refresh of the same clip does not fall back to the symbol in between.
    if (!state.image) showImage({});
    refreshGlyph();
}

void MonitorMediaTile::showImage(const Glib::RefPtr<Gdk::Texture>& texture) {
    hasImage_ = static_cast<bool>(texture);
    image_.set_paintable(texture);
    refreshGlyph();
}

// A picture too short for the symbol over two lines of words keeps both: the symbol shrinks
// and the words take one line, shrinking before they are cut short.
void MonitorMediaTile::refreshGlyph() {
    image_.set_visible(hasImage_);
    glyph_.set_visible(!hasImage_);
    const bool tight = !twoLinesFit();
    glyph_.set_margin(tight ? tightPadding : glyphPadding);
    glyph_.set_spacing(tight ? tightPadding : glyphPadding);
    subtitle_.set_visible(hasSubtitle_ && !tight);
    shortSubtitle_.set_visible(hasSubtitle_ && tight);
    symbol_.set_visible(hasSymbol_);
    symbol_.set_pixel_size(tight ? tightSymbolSize() : symbolSize);
}

int MonitorMediaTile::wordsHeight(const Gtk::Label& words, int padding) const {
    if (!hasSubtitle_) return 0;
    int height = 0, natural = 0, ignored = 0;
    // Before the first layout the area is 0 wide, and 0 - 2 * 5 = -10 is not a size GTK can
    // measure for.
    const int width = std::max(area_.get_width() - 2 * padding, 0);
    words.measure(Gtk::Orientation::VERTICAL, width, height, natural, ignored, ignored);
    // The gap over the words is as wide as the padding.
    return height + padding;
}

// With words 30 high the sum is 23 + (30 + 5) + 10 = 68. An area 160 wide is 90 high and fits
// them; one 96 wide is 54 high and does not.
bool MonitorMediaTile::twoLinesFit() const {
    const int symbol = hasSymbol_ ? symbolSize : 0;
    return symbol + wordsHeight(subtitle_, glyphPadding) + 2 * glyphPadding <=
           area_.pictureHeight();
}

int MonitorMediaTile::tightSymbolSize() const {
    const int room =
        area_.pictureHeight() - 2 * tightPadding - wordsHeight(shortSubtitle_, tightPadding);
    return std::clamp(room, smallestSymbol, symbolSize);
}

}  // namespace quelvo
