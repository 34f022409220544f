#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "platform/CaptureDevice.hpp"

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

}  // namespace quelvo::AudioCardParts
