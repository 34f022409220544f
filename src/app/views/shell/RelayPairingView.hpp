#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Executor.hpp"
#include "relay/RelayPairingModel.hpp"

namespace quelvo {

// The content of the Device Approval window: requests a cloud relay approval code under a
// device name, shows the code while an administrator approves it, the saved approval and its
// expiry, checks it with the service and forgets it. While on screen it polls the model every
// 5 s; leaving the screen abandons what is pending.
class RelayPairingView : public Gtk::Box {
  public:
    static constexpr Nanoseconds pollInterval = std::chrono::seconds(5);

    // `computerName` empty: the fallback name fills the field.
    RelayPairingView(Executor& main, RelayPairingModel& model, const std::string& computerName);
    ~RelayPairingView() override;

    // The forget confirmation while it is shown.
    Gtk::MessageDialog* confirmation() const { return confirmation_.get(); }

    // The expiry lines, in the user's locale.
    static std::string shortTime(WallTime time);
    static std::string abbreviatedDate(WallTime time);

  private:
    void refresh();
    void showWaiting(const RelayPairingModel::State& state);
    void showConnected(const RelayPairingModel::State& state);
    void showForm(const RelayPairingModel::State& state);
    void startPolling();
    void schedulePoll(std::uint64_t round);
    void stopPolling();
    void confirmForget();
    void answerForget(int response);
    void run(Task<void> task);

    Executor& main_;
    RelayPairingModel& model_;
    std::string computerName_;
    std::uint64_t round_ = 0;
    TimerHandle nextPoll_;
    std::shared_ptr<RelayPairingView*> alive_;

    Gtk::Box heading_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box waiting_{Gtk::Orientation::VERTICAL, 18};
    Gtk::Label code_;
    Gtk::Label codeExpires_;
    Gtk::Box connected_{Gtk::Orientation::VERTICAL, 18};
    Gtk::Label scope_;
    Gtk::Label approvalExpires_;
    Gtk::Label accessMessage_;
    Gtk::Button checkAccess_;
    Gtk::Box unavailable_{Gtk::Orientation::VERTICAL, 18};
    Gtk::Box form_{Gtk::Orientation::VERTICAL, 18};
    Gtk::Label failure_;
    Gtk::Button retryForget_{"Retry Forgetting This Device"};
    Gtk::Box request_{Gtk::Orientation::VERTICAL, 18};
    Gtk::Entry name_;
    Gtk::Box requesting_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button requestApproval_{"Request Approval"};
    std::unique_ptr<Gtk::MessageDialog> confirmation_;
};

}  // namespace quelvo
