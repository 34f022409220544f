/*
 * Puts the relay pairing view into a fixed-size window that `open` builds once and afterwards only
 * presents again.
 */
#include "views/shell/DeviceApprovalWindow.hpp"

namespace quelvo {

DeviceApprovalWindow::DeviceApprovalWindow(Executor& main, RelayPairingModel& model,
                                           const std::string& computerName)
    : view_(main, model, computerName) {
    set_title("Device Approval");
    set_name(identifier);
    set_resizable(false);
    set_hide_on_close(true);
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    set_child(view_);
}

DeviceApprovalWindow& DeviceApprovalWindow::open(std::unique_ptr<DeviceApprovalWindow>& held,
                                                 Executor& main, RelayPairingModel& model,
                                                 const std::string& computerName) {
    // Once `held` is filled the other arguments are ignored: the window stays with the model and
    // computer name of the first call.
    if (!held) held = std::make_unique<DeviceApprovalWindow>(main, model, computerName);
    held->present();
    return *held;
}

}  // namespace quelvo
