/*
 * Builds the layout common to the audio cards and offers two ways to redraw it. A derived card
 * passes in a Channel with its texts and bindings, connects the mute and preset buttons itself,
 * then calls showChannel for settings and showLevels for meters. The constructor leaves the device
 * line and the mute button's icon and text blank, so showChannel has to run once before the card
 * is complete.
 */
#include "views/sources/AudioChannelCard.hpp"

#include "model/presentation/AudioTileState.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

namespace {

// The title takes all spare width, which pushes the symbol to the far edge.
Gtk::Box& header(const std::string& title, const char* symbol) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    auto& name = sectionTitle(title);
    name.set_hexpand(true);
    auto& image = QuelvoSymbols::image(symbol);
    image.add_css_class("quelvo-accent");
    row.append(name);
    row.append(image);
    return row;
}

// Outside text, semibold, on at most two lines.
void styleDeviceLine(Gtk::Label& line) {
    // A device name such as "A&B" has to appear literally; parsed as Pango markup it would be
    // invalid.
    line.set_use_markup(false);
    line.add_css_class("quelvo-semibold");
    line.set_wrap(true);
    line.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    // GTK honours this line limit only while the label both wraps and ellipsizes, so the three
    // settings belong together.
    line.set_lines(2);
    line.set_ellipsize(Pango::EllipsizeMode::END);
    line.set_xalign(0);
    line.set_halign(Gtk::Align::FILL);
}

}  // namespace

// The bindings and gain formatter are moved out of `channel` here, so the body may read only its
// remaining fields.
AudioChannelCard::AudioChannelCard(Channel channel)
    : QuelvoCard(13),
      gain_(channel.gainLabel, channel.gainRange, std::move(channel.gainText),
            std::move(channel.gain)),
      preset_(channel.presetLabel),
      delay_(channel.delayTitle, std::move(channel.delay)) {
    append(header(channel.title, channel.symbol));
    styleDeviceLine(device_);
    append(device_);
    append(input_);
    append(toMix_);
    append(gain_);
    auto& muteRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    auto& gap = *Gtk::make_managed<Gtk::Box>();
    // An empty expanding box keeps mute at the start of the row and the preset at the end.
    gap.set_hexpand(true);
    auto& muteContent = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    // The image must stay first and the label last: showChannel finds them by position and casts
    // without a check.
    muteContent.append(*Gtk::make_managed<Gtk::Image>());
    muteContent.append(*Gtk::make_managed<Gtk::Label>());
    mute_.set_child(muteContent);
    mute_.add_css_class("quelvo-button");
    preset_.add_css_class("quelvo-button");
    // A tooltip is added only when it says more than the label: "5%" gets "Set ambient gain to
    // 5%", while "Reset gain" gets none.
    if (channel.presetName != channel.presetLabel) preset_.set_tooltip_text(channel.presetName);
    Accessibility::label(preset_, channel.presetName);
    muteRow.append(mute_);
    muteRow.append(gap);
    muteRow.append(preset_);
    append(muteRow);
    append(delay_);
}

void AudioChannelCard::showChannel(const std::string& deviceName, bool muted,
                                   const char* muteSymbol, const std::string& muteText) {
    WidgetUpdates::wholeInTooltip(device_, deviceName);
    gain_.refresh();
    auto* content = mute_.get_child();
    QuelvoSymbols::show(*static_cast<Gtk::Image*>(content->get_first_child()), muteSymbol);
    static_cast<Gtk::Label*>(content->get_last_child())->set_text(muteText);
    TileParts::mark(mute_, "attention", muted);
    Accessibility::label(mute_, muteText);
    delay_.refresh();
}

void AudioChannelCard::showLevels(const AudioLevel& level) {
    input_.show(AudioTileState::decibels(level.inputPeak));
    toMix_.show(AudioTileState::decibels(level.outputPeak));
}

}  // namespace quelvo
