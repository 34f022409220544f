#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "model/QuelvoModel.hpp"
#include "window/WorkspaceViewState.hpp"

namespace quelvo {

// The checklist's primary button: the model's next step, named and carried out.
class NextActionButton : public Gtk::Button {
  public:
    NextActionButton(QuelvoModel& model, WorkspaceViewState& view,
                     std::function<void()> selectInputs);

    static std::string title(const QuelvoModel& model);
    // Steps whose operation this build lacks leave the button disabled.
    static bool enabled(const QuelvoModel& model);

  private:
    void refresh();
    void perform();

    QuelvoModel& model_;
    WorkspaceViewState& view_;
    std::function<void()> selectInputs_;
};

}  // namespace quelvo
