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
constexpr int glyphPadding = 5;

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
    glyph_.set_margin(glyphPadding);
    glyph_.set_valign(Gtk::Align::CENTER);
    glyph_.set_halign(Gtk::Align::CENTER);
    glyph_.append(symbol_);
    glyph_.append(subtitle_);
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
    subtitle_.set_visible(!state.subtitle.empty());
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
    if (!state.image) showImage({});
    refreshGlyph();
}

void MonitorMediaTile::showImage(const Glib::RefPtr<Gdk::Texture>& texture) {
    hasImage_ = static_cast<bool>(texture);
    image_.set_paintable(texture);
    refreshGlyph();
}

// In a small tile the words stay and the symbol gives way.
void MonitorMediaTile::refreshGlyph() {
    image_.set_visible(hasImage_);
    glyph_.set_visible(!hasImage_);
    symbol_.set_visible(hasSymbol_ && symbolFits());
}

bool MonitorMediaTile::symbolFits() const {
    int words = 0;
    if (subtitle_.get_visible()) {
        int natural = 0, ignored = 0;
        const int width = std::max(area_.get_width() - 2 * glyphPadding, 0);
        subtitle_.measure(Gtk::Orientation::VERTICAL, width, words, natural, ignored, ignored);
        words += glyph_.get_spacing();
    }
    // The padding may shrink; the symbol and the words may not.
    return symbolSize + words <= area_.pictureHeight();
}

}  // namespace quelvo
