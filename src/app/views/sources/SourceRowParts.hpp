#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "model/presentation/SourcesPanelState.hpp"

namespace quelvo::SourceRowParts {

// An input's heading: its symbol and semibold title, then `status` at the trailing edge.
Gtk::Box& heading(const std::string& title, const char* symbol, Gtk::Label& status);
// The status's text in its tone; none hides it.
void showStatus(Gtk::Label& label, const std::optional<SourcesPanelState::Status>& status);
// Sets the one tone class of `widget`.
void showTone(Gtk::Widget& widget, SourcesPanelState::Tone tone);

}  // namespace quelvo::SourceRowParts
