#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/LinuxPlaces.hpp"
#include "platform/Executor.hpp"
#include "relay/QuelvoDevicePairingModel.hpp"

namespace quelvo {

// The panel in which the operator has this computer approved for keeping score for one school or
// team, follows the request and removes the approval. Every request, poll and secret-store
// access is the model's; the view only shows its state and calls it, on the main executor.
class QuelvoScoringApprovalView : public Gtk::Box {
  public:
    static inline const std::string forgetTitle =
        "Forget " + linuxPlaces::thisComputer + "\u2019s scorekeeping approval?";
    static inline const std::string forgetMessage =
        "You will need administrator approval again. This removes the credential from " +
        linuxPlaces::thisComputer +
        "; "
        "an administrator can also revoke it from the device list.";

    // `model` and `main` outlive the view. `hostName` is the computer's name as the system
    // reports it; none or an empty one starts the name field with the fallback.
    QuelvoScoringApprovalView(QuelvoDevicePairingModel& model, Executor& main,
                              std::string organization, std::function<void()> openAdministratorPage,
                              std::optional<std::string> hostName = systemHostName());
    ~QuelvoScoringApprovalView() override;

    static std::optional<std::string> systemHostName();

    // The removal confirmation while it is shown, for the tests to read and answer.
    Gtk::MessageDialog* confirmation() const { return confirmation_.get(); }
    void answerConfirmation(int response);

  private:
    void buildWaiting();
    void buildSaved();
    void buildForm();
    void refresh();
    void stateChanged();
    void runForState();
    void stopRun();
    void startTask(Task<void> task);
    void confirmForget();

    QuelvoDevicePairingModel& model_;
    Executor& main_;
    std::function<void()> openAdministratorPage_;
    std::optional<QuelvoDevicePairingModel::State> runState_;
    std::stop_source run_;
    sigc::connection changed_;
    std::unique_ptr<Gtk::MessageDialog> confirmation_;

    Gtk::Label title_{"Scorekeeping access"};
    Gtk::Label organization_;
    Gtk::Box approved_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Box approvedRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Image approvedSymbol_;
    Gtk::Label approvedLabel_;
    Gtk::Label approvedNote_{"Scorekeeping \u00b7 Until removed"};
    Gtk::Box waiting_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label code_;
    Gtk::Label waitingHint_{
        "Ask an administrator to approve this code. Quelvo will connect automatically."};
    Gtk::Button openPage_{"Open approval page"};
    Gtk::Box waitingRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Spinner waitingSpinner_;
    Gtk::Label waitingText_{"Waiting for approval\u2026"};
    Gtk::Button cancel_{"Cancel"};
    Gtk::Box requesting_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Spinner requestingSpinner_;
    Gtk::Label requestingText_{"Requesting approval\u2026"};
    Gtk::Box saved_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box savedRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Image savedSymbol_;
    Gtk::Label savedLabel_{"Approval remembered"};
    Gtk::Button retry_{"Retry connection"};
    Gtk::Box form_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label formHint_{"Approve " + linuxPlaces::thisComputer +
                         " once to keep score for this school or team."};
    Gtk::Entry name_;
    Gtk::Button request_{"Request approval"};
    Gtk::Label message_;
    Gtk::Button disconnect_{"Disconnect " + linuxPlaces::thisComputer + "\u2026"};
};

}  // namespace quelvo
