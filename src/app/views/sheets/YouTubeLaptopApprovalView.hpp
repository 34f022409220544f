#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>

#include "model/QuelvoOrganizationModel.hpp"

namespace quelvo {

// "Approve this laptop": the school's one approval for ending its events from this computer,
// from the request code to the outcome, following the approval's organization model.
class YouTubeLaptopApprovalView final : public Gtk::Box {
  public:
    static constexpr const char* noOutcomeText =
        "Close this window and retry if approval did not complete.";

    // `openAdministration` opens the school administration's page of the waiting request.
    YouTubeLaptopApprovalView(std::shared_ptr<QuelvoOrganizationModel> approval,
                              std::function<void()> close,
                              std::function<void()> openAdministration);

    const Gtk::Label& code() const { return code_; }
    const Gtk::Label& outcome() const { return outcome_; }

  private:
    void refresh();

    std::shared_ptr<QuelvoOrganizationModel> approval_;
    std::function<void()> close_;
    std::function<void()> openAdministration_;
    Gtk::Box waiting_{Gtk::Orientation::VERTICAL, 10};
    Gtk::Label code_;
    Gtk::Box requesting_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Spinner spinner_;
    Gtk::Label outcome_;
};

}  // namespace quelvo
