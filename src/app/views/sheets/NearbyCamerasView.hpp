#pragma once

#include <gtkmm.h>

#include <memory>

#include "base/LinuxPlaces.hpp"
#include "cameras/NearbyCameras.hpp"
#include "model/NearbyCameraPairing.hpp"

namespace quelvo {

// The sheet in which the operator picks a phone camera found on the local network, the slot it
// feeds, and pairs it. One per presentation: it searches while it is on screen and gives up a
// running attempt when it leaves.
class NearbyCamerasView : public Gtk::Box {
  public:
    static constexpr const char* wifiHint = "Use the same home Wi-Fi—not a guest network.";
    static constexpr const char* codeHint =
        "First time: check that this number matches the phone, then tap Allow there. No code to "
        "type.";
    static inline const std::string note =
        "Video only. Mixer audio stays unchanged. Remembered " + linuxPlaces::computers +
        " reconnect without entering a code; keep camera mode open on the phone.";

    // `nearby` searches only while the sheet is on screen; `pairing` is this presentation's.
    NearbyCamerasView(std::unique_ptr<NearbyCameras> nearby,
                      std::unique_ptr<NearbyCameraPairing> pairing);

    // Cancel, Escape, or a finished pairing: the presenter closes the sheet.
    sigc::signal<void()>& signalDismiss() { return dismiss_; }

    const NearbyCameras& nearby() const { return *nearby_; }
    const NearbyCameraPairing& pairing() const { return *pairing_; }

  private:
    void refresh();
    void fillPhones();
    void onPhoneChosen();
    void onSlotChosen();
    void cancel();

    std::unique_ptr<NearbyCameras> nearby_;
    std::unique_ptr<NearbyCameraPairing> pairing_;
    Gtk::Label title_{"Nearby Cameras"};
    Gtk::Label status_;
    Gtk::Box pickers_{Gtk::Orientation::VERTICAL, 10};
    Glib::RefPtr<Gtk::StringList> phoneNames_ = Gtk::StringList::create({});
    Gtk::DropDown phones_;
    Gtk::DropDown slots_;
    Gtk::Label hint_{wifiHint};
    Gtk::Label approval_;
    Gtk::Label code_;
    Gtk::Label codeHint_{codeHint};
    Gtk::Box codeCheck_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button same_{"Codes Match"};
    Gtk::Button different_{"Codes Differ"};
    Gtk::Label note_{note};
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button cancel_{"Cancel"};
    Gtk::Button connect_;
    std::vector<std::string> shownIDs_;
    bool filling_ = false;
    sigc::signal<void()> dismiss_;
};

}  // namespace quelvo
