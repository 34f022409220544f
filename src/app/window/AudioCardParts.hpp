#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "media/AudioLevel.hpp"
#include "platform/CaptureDevice.hpp"
#include "window/LevelMeter.hpp"

namespace quelvo::AudioCardParts {

// A card's first row: its title and its symbol in the window's accent.
Gtk::Box& header(const std::string& title, const char* symbol);
// The chosen device's name as plain text, semibold, on at most two lines.
void styleDeviceLine(Gtk::Label& line);
// The name of the device listed under `id`, or `fallback`.
std::string deviceName(const std::vector<CaptureDevice>& devices, const std::string& id,
                       const std::string& fallback);
// A mute button showing its state: the symbol and text, and the attention mark while muted.
void showMute(Gtk::Button& button, bool muted, const char* symbol, const std::string& text);

// The mute button at the leading edge and the gain preset at the trailing edge.
Gtk::Box& muteRow(Gtk::Button& mute, Gtk::Button& preset);
// The channel's input and to-mix meters of the engine's level.
void showLevels(LevelMeter& input, LevelMeter& toMix, const AudioLevel& level);

}  // namespace quelvo::AudioCardParts
