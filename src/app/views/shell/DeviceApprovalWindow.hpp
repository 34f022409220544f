#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>

#include "views/shell/RelayPairingView.hpp"

namespace quelvo {

// The application's one "Device Approval" window around the relay pairing view. Closing only
// hides it, so the view leaves the screen and abandons what is pending.
class DeviceApprovalWindow : public Gtk::Window {
  public:
    static constexpr const char* identifier = "device-approval";

    DeviceApprovalWindow(Executor& main, RelayPairingModel& model, const std::string& computerName);

    // Makes the window on first use and raises it after; `held` keeps it.
    static DeviceApprovalWindow& open(std::unique_ptr<DeviceApprovalWindow>& held, Executor& main,
                                      RelayPairingModel& model, const std::string& computerName);

    RelayPairingView& view() { return view_; }

  private:
    RelayPairingView view_;
};

}  // namespace quelvo
