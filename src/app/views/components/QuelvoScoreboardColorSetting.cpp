/*
 * Ties a colour button to the scoreboard colour held by the content model, in both directions.
 * refresh copies the model's colour into the well, while take turns the operator's choice into hex
 * text and hands it to the model. The model is held by reference and must outlive the row.
 */
#include "views/components/QuelvoScoreboardColorSetting.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

namespace {

// A component as a byte; converting a value outside the int range is undefined, so clamp first.
std::optional<long> byteOf(double component) {
    // NaN would pass through the clamp unchanged and infinity would pose as 0 or 1, so neither
    // gets a byte.
    if (!std::isfinite(component)) return std::nullopt;
    // A component of 0.5 gives 127.5, which rounds to 128.
    return std::lround(std::clamp(component, 0.0, 1.0) * 255);
}

}  // namespace

QuelvoScoreboardColorSetting::QuelvoScoreboardColorSetting(ContentControls& content)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8), content_(content) {
    spacer_.set_hexpand(true);
    well_.set_use_alpha(false);
    well_.set_title(title);
    well_.set_hexpand(false);
    well_.set_halign(Gtk::Align::END);
    Accessibility::label(well_, title);
    // Only the operator's choice arrives here: a colour set from the model emits nothing.
    well_.signal_color_set().connect(sigc::mem_fun(*this, &QuelvoScoreboardColorSetting::take));
    append(label_);
    append(spacer_);
    append(well_);
    refreshOn(sigc::mem_fun(*this, &QuelvoScoreboardColorSetting::refresh),
              content.quelvoScoreboardColor());
    refresh();
}

std::optional<std::string> QuelvoScoreboardColorSetting::hexOf(const Gdk::RGBA& colour) {
    const auto red = byteOf(colour.get_red());
    const auto green = byteOf(colour.get_green());
    const auto blue = byteOf(colour.get_blue());
    if (!red || !green || !blue) return std::nullopt;
    // Two digits with a leading zero keep every component in its place: 1, 0.5 and 0 give
    // "#FF8000".
    return fmt::format("#{:02X}{:02X}{:02X}", *red, *green, *blue);
}

void QuelvoScoreboardColorSetting::refresh() {
    const SrgbColor c = ScoreboardColors::color(content_.quelvoScoreboardColor().get());
    Gdk::RGBA colour;
    colour.set_rgba(c.red, c.green, c.blue, 1);
    if (!(well_.get_rgba() == colour)) well_.set_rgba(colour);
}

void QuelvoScoreboardColorSetting::take() {
    // A colour without a hex form leaves the model as it was.
    if (auto hex = hexOf(well_.get_rgba())) content_.setQuelvoScoreboardColor(*hex);
}

}  // namespace quelvo
