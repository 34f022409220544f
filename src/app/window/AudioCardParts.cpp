/*
 * Shared building blocks for audio cards: rows are created here, while labels, buttons and meters
 * belong to the caller and are only styled or updated. Nothing is remembered between calls except
 * in the widgets themselves, such as the content that `showMute` leaves in its button.
 */
#include "window/AudioCardParts.hpp"

#include <algorithm>

#include "style/QuelvoSymbols.hpp"
#include "window/Accessibility.hpp"
#include "window/AudioTileState.hpp"
#include "window/QuelvoCard.hpp"
#include "window/TileParts.hpp"

namespace quelvo::AudioCardParts {

// The row and its children are managed, so the container they are appended to owns them; the
// caller must place the returned row in one.
Gtk::Box& header(const std::string& title, const char* symbol) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    auto& name = sectionTitle(title);
    name.set_hexpand(true);
    auto& image = *Gtk::make_managed<Gtk::Image>(QuelvoSymbols::iconName(symbol));
    image.add_css_class("quelvo-accent");
    row.append(name);
    row.append(image);
    return row;
}

void styleDeviceLine(Gtk::Label& line) {
    line.set_use_markup(false);
    line.add_css_class("quelvo-semibold");
    line.set_wrap(true);
    line.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    // The line limit takes effect only because wrapping and ellipsizing are both on; a longer name
    // ends in an ellipsis on the second line.
    line.set_lines(2);
    line.set_ellipsize(Pango::EllipsizeMode::END);
    line.set_xalign(0);
    line.set_halign(Gtk::Align::FILL);
}

std::string deviceName(const std::vector<CaptureDevice>& devices, const std::string& id,
                       const std::string& fallback) {
    // The first match wins. With devices "a" and "b", the id "b" gives the second one's name,
    // while "c" or an unlisted empty id gives `fallback`.
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const CaptureDevice& device) { return device.id == id; });
    return found == devices.end() ? fallback : found->name;
}

void showMute(Gtk::Button& button, bool muted, const char* symbol, const std::string& text) {
    // The first call finds no box in the button and builds one; later calls reuse it, so repeated
    // refreshes change the icon and text without replacing widgets.
    auto* content = dynamic_cast<Gtk::Box*>(button.get_child());
    if (!content) {
        content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        content->append(*Gtk::make_managed<Gtk::Image>());
        content->append(*Gtk::make_managed<Gtk::Label>());
        button.set_child(*content);
        button.add_css_class("quelvo-button");
    }
    // The static casts rely on the order built above, image first and label last. A button that
    // arrives with a box of its own must follow the same order.
    static_cast<Gtk::Image*>(content->get_first_child())
        ->set_from_icon_name(QuelvoSymbols::iconName(symbol));
    static_cast<Gtk::Label*>(content->get_last_child())->set_text(text);
    TileParts::mark(button, "attention", muted);
    Accessibility::label(button, text);
}

Gtk::Box& muteRow(Gtk::Button& mute, Gtk::Button& preset) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    // An empty box that expands takes up the spare width and so pushes the two buttons apart.
    auto& gap = *Gtk::make_managed<Gtk::Box>();
    gap.set_hexpand(true);
    preset.add_css_class("quelvo-button");
    row.append(mute);
    row.append(gap);
    row.append(preset);
    return row;
}

void showLevels(LevelMeter& input, LevelMeter& toMix, const AudioLevel& level) {
    // Both meters take decibels, so the peaks are converted first: the input peak for one, the
    // output peak for the other.
    input.show(AudioTileState::decibels(level.inputPeak));
    toMix.show(AudioTileState::decibels(level.outputPeak));
}

}  // namespace quelvo::AudioCardParts
