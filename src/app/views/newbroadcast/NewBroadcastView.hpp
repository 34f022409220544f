#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>

#include "model/FileChooser.hpp"
#include "model/NewBroadcastFlow.hpp"
#include "views/components/ClipboardWriter.hpp"
#include "views/components/OperatorMessageBar.hpp"
#include "views/newbroadcast/NewBroadcastFooter.hpp"
#include "views/newbroadcast/OrganizationPage.hpp"
#include "views/newbroadcast/StepProgress.hpp"

namespace quelvo {

class BroadcastState;
class GameLoading;
class LiveScoreLoop;
class OperatorMessages;

// What the sheet is given besides its flow and the model's parts.
struct NewBroadcastParts {
    ClipboardWriter clipboard = displayClipboard();
    // The panel for team logos; none offers no logo import.
    FileChooser* chooser = nullptr;
    // Builds the organization setup view; unset, the organization page shows none.
    OrganizationSetupFactory organizationSetup;
};

// The new-broadcast sheet: header, the create route's progress, the page of the current route
// and step with the setup issue and the operator messages under it, and the footer. It ends by
// calling one model operation and closing, or by Cancel.
class NewBroadcastView : public Gtk::Box {
  public:
    using Parts = NewBroadcastParts;

    // The model's parts the pages show besides the flow; the code page edits the typed code.
    struct Shown {
        BroadcastState& broadcast;
        const GameLoading& loading;
        const LiveScoreLoop& scores;
        OperatorMessages& messages;
    };

    // The flow's `dismiss` closes the sheet; it may run inside any of the sheet's handlers, so it
    // must not destroy the sheet at once.
    NewBroadcastView(std::unique_ptr<NewBroadcastFlow> flow, Shown shown, Parts parts = {});
    ~NewBroadcastView() override;

    NewBroadcastFlow& flow() { return *flow_; }
    Gtk::Widget* currentPage() const { return page_.get(); }
    Gtk::Button& cancelButton() { return cancel_; }
    NewBroadcastFooter& footer() { return *footer_; }
    const Gtk::Label& issueLine() const { return issue_; }
    const OperatorMessageBar& messageBar() const { return *messages_; }
    // The confirmation while it is shown.
    Gtk::MessageDialog* confirmation() const { return confirmation_.get(); }

  private:
    void buildHeader();
    void refresh();
    void showPage();
    std::unique_ptr<Gtk::Widget> makePage(NewBroadcastFlow::Page page);
    void askIfNeeded();
    void ask(const char* title, const char* message, const char* confirm, bool destructive,
             std::function<void(bool)> answer);

    std::unique_ptr<NewBroadcastFlow> flow_;
    Shown shown_;
    Parts parts_;
    Gtk::Label title_;
    Gtk::Button cancel_{"Cancel"};
    std::unique_ptr<StepProgress> progress_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 16};
    Gtk::Box pageSlot_{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<Gtk::Widget> page_;
    std::optional<NewBroadcastFlow::Page> shownPage_;
    Gtk::Label issue_;
    std::unique_ptr<OperatorMessageBar> messages_;
    std::unique_ptr<NewBroadcastFooter> footer_;
    std::unique_ptr<Gtk::MessageDialog> confirmation_;
};

}  // namespace quelvo
