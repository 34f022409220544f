/*
 * Declares a card that owns its widgets as members and lends them out by reference, so those
 * references last only as long as the card.
 */
#pragma once

#include <gtkmm.h>

#include "model/QuelvoModel.hpp"
#include "window/DelayControl.hpp"
#include "window/GainControl.hpp"
#include "window/LevelMeter.hpp"
#include "window/QuelvoCard.hpp"

namespace quelvo {

// The "AMBIENT" card: the venue sound's input, its levels, gain with the 5% preset, mute and
// delay.
class AmbientAudioCard : public QuelvoCard {
  public:
    explicit AmbientAudioCard(QuelvoModel& model);

    const Gtk::Label& device() const { return device_; }
    LevelMeter& input() { return input_; }
    LevelMeter& toMix() { return toMix_; }
    GainControl& gain() { return gain_; }
    Gtk::Button& mute() { return mute_; }
    Gtk::Button& fivePercent() { return fivePercent_; }
    DelayControl& delay() { return delay_; }

  private:
    void refresh();
    void refreshLevels();

    // Held by reference, so the model must outlive the card. Declared ahead of the gain and delay
    // controls, it is already bound when their callbacks are made.
    QuelvoModel& model_;
    Gtk::Label device_;
    LevelMeter input_{"Input"};
    LevelMeter toMix_{"To mix"};
    GainControl gain_;
    Gtk::Button mute_;
    Gtk::Button fivePercent_{"5%"};
    DelayControl delay_;
};

}  // namespace quelvo
