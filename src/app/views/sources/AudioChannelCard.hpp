#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <string>

#include "media/AudioLevel.hpp"
#include "views/components/LevelMeter.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/sources/DelayControl.hpp"
#include "views/sources/GainControl.hpp"

namespace quelvo {

// What the two audio cards share, top to bottom: the title, the chosen device, the input and
// to-mix meters, the gain, the mute button with a gain preset, and the delay.
class AudioChannelCard : public QuelvoCard {
  public:
    const Gtk::Label& device() const { return device_; }
    LevelMeter& input() { return input_; }
    LevelMeter& toMix() { return toMix_; }
    GainControl& gain() { return gain_; }
    Gtk::Button& mute() { return mute_; }
    DelayControl& delay() { return delay_; }

  protected:
    struct Channel {
        std::string title;
        const char* symbol;
        std::string gainLabel;
        GainControl::Range gainRange;
        std::function<std::string(double)> gainText;
        ViewBinding<double> gain;
        std::string presetLabel;
        // What the preset button sets, as its tooltip and assistive technologies name it.
        std::string presetName;
        std::string delayTitle;
        ViewBinding<std::int64_t> delay;
    };

    explicit AudioChannelCard(Channel channel);

    // The device's name as plain text, the gain, the delay and the mute button.
    void showChannel(const std::string& deviceName, bool muted, const char* muteSymbol,
                     const std::string& muteText);
    void showLevels(const AudioLevel& level);

    Gtk::Label device_;
    LevelMeter input_{"Input"};
    LevelMeter toMix_{"To mix"};
    GainControl gain_;
    Gtk::Button mute_;
    Gtk::Button preset_;
    DelayControl delay_;
};

}  // namespace quelvo
