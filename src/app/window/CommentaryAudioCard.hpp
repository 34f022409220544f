#pragma once

#include <gtkmm.h>

#include "model/QuelvoModel.hpp"
#include "window/DelayControl.hpp"
#include "window/GainControl.hpp"
#include "window/LevelMeter.hpp"
#include "window/QuelvoCard.hpp"

namespace quelvo {

// The "COMMENTATOR 1" card: the commentary input's name, its levels, gain, mute and delay, and
// the recorded test pulse that stands in while no input is chosen.
class CommentaryAudioCard : public QuelvoCard {
  public:
    explicit CommentaryAudioCard(QuelvoModel& model);

    const Gtk::Label& device() const { return device_; }
    LevelMeter& input() { return input_; }
    LevelMeter& toMix() { return toMix_; }
    GainControl& gain() { return gain_; }
    Gtk::Button& mute() { return mute_; }
    Gtk::Button& resetGain() { return reset_; }
    DelayControl& delay() { return delay_; }
    Gtk::Switch& testPulse() { return testPulse_; }

  private:
    void refresh();
    void refreshLevels();

    QuelvoModel& model_;
    Gtk::Label device_;
    LevelMeter input_{"Input"};
    LevelMeter toMix_{"To mix"};
    GainControl gain_;
    Gtk::Button mute_;
    Gtk::Button reset_{"Reset gain"};
    DelayControl delay_;
    Gtk::Switch testPulse_;
    sigc::connection testPulseChanges_;
};

}  // namespace quelvo
