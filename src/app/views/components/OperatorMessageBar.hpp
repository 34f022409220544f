#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "model/OperatorMessages.hpp"
#include "views/components/ClipboardWriter.hpp"
#include "views/components/StatusInfoButton.hpp"

namespace quelvo {

// The one-line strip under the header, always 36 pixels high: the first operator message with
// its details, copy and dismiss buttons; else the six status chips; else empty space. The status
// button opens the chips' details with a note button each. In a sheet, where the message is
// what the operator must read to go on, it may take `messageLines` lines.
class OperatorMessageBar : public Gtk::Box {
  public:
    static constexpr int height = 36;
    enum class Mode { messages, chips, empty };

    OperatorMessageBar(OperatorMessages& messages, ClipboardWriter clipboard, int messageLines = 1);
    ~OperatorMessageBar() override;

    // Every text, " (cleared)" after a resolved one, with a blank line between messages.
    static std::string copyText(const std::vector<OperatorMessage>& messages);
    // The first message's tone alone, not the most severe one's.
    static OperatorStatus::Tone toneOf(const OperatorMessage& first);

    Mode mode() const { return mode_; }
    bool copied() const { return copied_; }
    const Gtk::Image& icon() const { return icon_; }
    const Gtk::Label& firstMessage() const { return first_; }
    Gtk::Button& statusButton() { return statusButton_; }
    Gtk::Button& detailsButton() { return details_; }
    Gtk::Button& copyButton() { return copy_; }
    Gtk::Button& dismissButton() { return dismiss_; }
    Gtk::Popover& detailsPopover() { return detailsPopover_; }
    Gtk::Popover& statusPopover() { return statusPopover_; }
    Gtk::Box& chips() { return chips_; }
    Gtk::Box& detailsList() { return detailsList_; }
    // The note button of the status details' row `index`.
    StatusInfoButton& statusInfo(std::size_t index);

  private:
    struct Chip;
    struct StatusRow;

    void refresh();
    void showMessages(const std::vector<OperatorMessage>& messages);
    void showStatuses(const std::vector<OperatorStatus>& statuses);
    void fillDetails(const std::vector<OperatorMessage>& messages);
    void setMode(Mode mode, bool hasStatuses);
    void copyMessages();
    void dismissMessages();
    void setCopied(bool copied);

    OperatorMessages& messages_;
    ClipboardWriter clipboard_;
    Mode mode_ = Mode::empty;
    bool copied_ = false;
    std::vector<OperatorMessage> shown_;
    std::string copyText_;
    std::string tone_;

    Gtk::Image icon_;
    Gtk::Label first_;
    Gtk::Box chips_{Gtk::Orientation::HORIZONTAL, 14};
    std::vector<std::unique_ptr<Chip>> chipItems_;
    Gtk::Box spacer_;
    Gtk::Button statusButton_;
    Gtk::Button details_;
    Gtk::Button copy_;
    Gtk::Button dismiss_;

    Gtk::Popover detailsPopover_;
    Gtk::ScrolledWindow detailsScroller_;
    Gtk::Box detailsList_{Gtk::Orientation::VERTICAL, 14};

    Gtk::Popover statusPopover_;
    Gtk::Box statusList_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Label statusHeading_{"System status"};
    std::vector<std::unique_ptr<StatusRow>> rows_;

    // Clipboard answers that arrive after the bar is gone change nothing.
    std::shared_ptr<OperatorMessageBar*> self_;
};

}  // namespace quelvo
