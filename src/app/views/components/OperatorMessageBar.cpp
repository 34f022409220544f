/*
 * Shows operator messages, or status chips when there are none, and rebuilds itself from the
 * `OperatorMessages` model each time that model signals a change. `refresh` is the one path in: it
 * fills the status rows and chips, then the messages and their details, and last picks the mode
 * that decides which of these widgets are visible. The buttons open popovers, copy or dismiss;
 * copying answers through a callback that may come later. Outside text passes through `plain` on
 * its way to a label.
 */
#include "views/components/OperatorMessageBar.hpp"

#include "base/Text.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SelectableText.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

namespace {

using Severity = OperatorMessage::Severity;
using Tone = OperatorStatus::Tone;

// The results are string literals, so the pointers can be kept. `secondary` leaves the switch and
// shares the final return with a value outside the enum.
const char* toneClass(Tone tone) {
    switch (tone) {
        case Tone::red:
            return "tone-red";
        case Tone::orange:
            return "tone-orange";
        case Tone::green:
            return "tone-green";
        case Tone::secondary:
            break;
    }
    return "tone-secondary";
}

// Outside text (service titles, device and camera messages) is shown as it is, never as
// markup, and never as bytes that are not UTF-8.
Glib::ustring plain(const std::string& text) {
    return text::replacingInvalidUtf8(text);
}

Gtk::Box& dot(Gtk::Box& box, int size) {
    box.add_css_class("quelvo-status-dot");
    box.set_size_request(size, size);
    box.set_valign(Gtk::Align::CENTER);
    return box;
}

// The list has to name each class that `toneClass` can return, because a widget carries one tone
// at a time and the previous one must be among those replaced.
void setTone(Gtk::Widget& widget, const char* tone) {
    WidgetUpdates::oneClassOf(widget,
                              {toneClass(Tone::red), toneClass(Tone::orange),
                               toneClass(Tone::green), toneClass(Tone::secondary)},
                              tone);
}

void plainButton(Gtk::Button& button, const char* symbol) {
    button.set_has_frame(false);
    button.set_icon_name(QuelvoSymbols::iconName(symbol));
    button.set_valign(Gtk::Align::CENTER);
}

}  // namespace

// One status in the strip. The member `dot` hides the function of the same name, which is why the
// constructor calls it as `quelvo::dot`.
struct OperatorMessageBar::Chip {
    Gtk::Box box{Gtk::Orientation::HORIZONTAL, 5};
    Gtk::Box dot;
    Gtk::Label label;

    Chip() {
        box.append(quelvo::dot(dot, 5));
        label.set_single_line_mode(true);
        box.append(label);
    }
    void show(const OperatorStatus& status) {
        setTone(dot, toneClass(status.color));
        // Title "Camera" with value "Ready" reads "Camera: Ready", both on screen and as the box's
        // accessible name.
        const std::string text = status.title + ": " + status.value;
        label.set_text(plain(text));
        Accessibility::label(box, plain(text));
    }
};

// One status in the popover. The title is set at construction only and `show` leaves it alone, so
// a changed title needs a new row; `showStatuses` sees to that.
struct OperatorMessageBar::StatusRow {
    Gtk::Box box{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box dot;
    Gtk::Label title;
    Gtk::Box space;
    Gtk::Label value;
    std::unique_ptr<StatusInfoButton> info;

    StatusRow(const OperatorStatus& status, const ClipboardWriter& clipboard)
        : title(plain(status.title)),
          info(std::make_unique<StatusInfoButton>(status.title, status.note, clipboard)) {
        space.set_hexpand(true);
        box.append(quelvo::dot(dot, 6));
        box.append(title);
        box.append(space);
        box.append(value);
        box.append(*info);
        show(status);
    }
    void show(const OperatorStatus& status) {
        setTone(dot, toneClass(status.color));
        value.set_text(plain(status.value));
        info->setMessage(status.note);
    }
};

OperatorMessageBar::OperatorMessageBar(OperatorMessages& messages, ClipboardWriter clipboard,
                                       int messageLines)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12),
      messages_(messages),
      clipboard_(std::move(clipboard)),
      self_(std::make_shared<OperatorMessageBar*>(this)) {
    add_css_class("quelvo-message-bar");
    // A size request is a minimum: -1 leaves the width to the layout, and a message of several
    // lines can still make the bar taller.
    set_size_request(-1, height);
    set_vexpand(false);
    set_valign(Gtk::Align::START);

    icon_.set_valign(Gtk::Align::CENTER);
    // With `messageLines` 1 the text stays on one line and ends in an ellipsis; with 3 it wraps,
    // breaking inside long words if it must, and is cut after the third line.
    first_.set_single_line_mode(messageLines == 1);
    first_.set_wrap(messageLines > 1);
    first_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    first_.set_lines(messageLines);
    first_.set_ellipsize(Pango::EllipsizeMode::END);
    first_.set_xalign(0);
    first_.set_hexpand(true);
    first_.add_css_class("quelvo-callout");
    chips_.add_css_class("quelvo-chip-strip");
    chips_.set_valign(Gtk::Align::CENTER);
    spacer_.set_hexpand(true);
    plainButton(statusButton_, "info.circle");
    Accessibility::label(statusButton_, "Broadcast status details");
    statusButton_.signal_clicked().connect([this] { statusPopover_.popup(); });
    details_.set_valign(Gtk::Align::CENTER);
    details_.signal_clicked().connect([this] { detailsPopover_.popup(); });
    plainButton(copy_, "doc.on.doc");
    copy_.signal_clicked().connect(sigc::mem_fun(*this, &OperatorMessageBar::copyMessages));
    plainButton(dismiss_, "xmark");
    dismiss_.set_tooltip_text("Dismiss messages");
    Accessibility::label(dismiss_, "Dismiss messages");
    dismiss_.signal_clicked().connect(sigc::mem_fun(*this, &OperatorMessageBar::dismissMessages));
    for (Gtk::Widget* item : std::initializer_list<Gtk::Widget*>{
             &icon_, &first_, &chips_, &spacer_, &statusButton_, &details_, &copy_, &dismiss_}) {
        append(*item);
    }

    detailsList_.set_margin(18);
    detailsList_.add_css_class("quelvo-body");
    detailsScroller_.set_child(detailsList_);
    detailsScroller_.set_size_request(500, 260);
    detailsScroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    detailsPopover_.set_child(detailsScroller_);
    // The popovers are attached with `set_parent` and are not items of the box, so nothing
    // detaches them on its own: each needs its `unparent` in the destructor.
    detailsPopover_.set_parent(*this);

    statusList_.set_margin(18);
    // The margin of 18 on both sides comes on top of the request: 364 + 36 makes 400 wide.
    statusList_.set_size_request(400 - 2 * 18, -1);
    statusList_.add_css_class("quelvo-callout");
    statusHeading_.add_css_class("quelvo-headline");
    statusHeading_.set_xalign(0);
    statusList_.append(statusHeading_);
    statusPopover_.set_child(statusList_);
    statusPopover_.set_parent(statusButton_);

    // Gives the copy button its first tooltip and accessible name. `refresh` would not do so on an
    // empty bar, since the copy text has not changed from empty.
    setCopied(false);
    // The bar is trackable, so this connection ends with it. `messages_` is a plain reference and
    // has to outlive the bar.
    messages_.changed.connect(sigc::mem_fun(*this, &OperatorMessageBar::refresh));
    refresh();
}

OperatorMessageBar::~OperatorMessageBar() {
    detailsPopover_.unparent();
    statusPopover_.unparent();
}

// Throws `std::out_of_range` for an index without a row. The reference holds only until
// `showStatuses` rebuilds the rows.
StatusInfoButton& OperatorMessageBar::statusInfo(std::size_t index) {
    return *rows_.at(index)->info;
}

// A resolved "A" followed by an open "B" gives "A (cleared)", a blank line, then "B"; no messages
// give an empty string.
std::string OperatorMessageBar::copyText(const std::vector<OperatorMessage>& messages) {
    std::string text;
    for (const OperatorMessage& message : messages) {
        if (!text.empty()) text += "\n\n";
        text += message.text;
        if (message.isResolved) text += " (cleared)";
    }
    return text;
}

// A warning followed by an error is therefore orange.
OperatorStatus::Tone OperatorMessageBar::toneOf(const OperatorMessage& first) {
    switch (first.severity) {
        case Severity::error:
            return Tone::red;
        case Severity::warning:
            return Tone::orange;
        case Severity::info:
            break;
    }
    return Tone::secondary;
}

// Messages win over chips, yet the statuses are updated first in either case, because their
// popover can be opened beside a message. `setMode` must come last: it relies on the new `shown_`
// and resets the tone when no message is left.
void OperatorMessageBar::refresh() {
    const std::vector<OperatorStatus> statuses = messages_.operatorStatuses();
    showStatuses(statuses);
    showMessages(messages_.visibleOperatorMessages());
    if (!shown_.empty()) {
        setMode(Mode::messages, !statuses.empty());
    } else {
        setMode(statuses.empty() ? Mode::empty : Mode::chips, !statuses.empty());
    }
}

void OperatorMessageBar::showMessages(const std::vector<OperatorMessage>& messages) {
    // An unchanged list returns early, so the labels in an open details popover are not rebuilt
    // under the reader. An empty list goes on, to clear the details and close the popover.
    if (messages == shown_ && !messages.empty()) return;
    shown_ = messages;
    const std::string text = copyText(messages);
    // Compared before `copyText_` is replaced: the copied mark survives a change that leaves the
    // copied text the same.
    if (text != copyText_) setCopied(false);
    copyText_ = text;
    fillDetails(messages);
    if (messages.empty()) {
        detailsPopover_.popdown();
        // The old message stays in the hidden labels; returning here also keeps `front` from being
        // called on an empty list.
        return;
    }
    const OperatorMessage& first = messages.front();
    const char* tone = toneClass(toneOf(first));
    setTone(*this, tone);
    setTone(icon_, tone);
    QuelvoSymbols::show(
        icon_, first.severity == Severity::info ? "info.circle" : "exclamationmark.triangle.fill");
    WidgetUpdates::wholeInTooltip(first_, plain(first.text));
    // One message reads "Details", three read "Details (3)".
    WidgetUpdates::label(details_, messages.size() == 1
                                       ? std::string("Details")
                                       : "Details (" + std::to_string(messages.size()) + ")");
    // A new button label replaces the accessible one.
    Accessibility::label(details_, "Status message details");
}

// Rebuilds the list from nothing. The labels and separators are managed, so removing them from the
// box also frees them.
void OperatorMessageBar::fillDetails(const std::vector<OperatorMessage>& messages) {
    while (Gtk::Widget* child = detailsList_.get_first_child()) detailsList_.remove(*child);
    for (const OperatorMessage& message : messages) {
        auto& text = *Gtk::make_managed<Gtk::Label>(plain(message.text));
        selectableText(text);
        text.set_wrap(true);
        text.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        text.set_xalign(0);
        detailsList_.append(text);
        if (message.isResolved) {
            auto& cleared = *Gtk::make_managed<Gtk::Label>("Cleared \u2014 no longer detected.");
            cleared.add_css_class("quelvo-secondary");
            cleared.set_xalign(0);
            detailsList_.append(cleared);
        }
        detailsList_.append(*Gtk::make_managed<Gtk::Separator>());
    }
}

// Keeps `rows_` and `chipItems_` parallel to `statuses`, index by index. Widgets are rebuilt only
// when the number, titles or order change; otherwise they are updated in place, which leaves an
// open popover's rows standing.
void OperatorMessageBar::showStatuses(const std::vector<OperatorStatus>& statuses) {
    bool sameTitles = rows_.size() == statuses.size();
    // A different count makes `sameTitles` false before the loop, so `rows_` is never indexed past
    // its end. Titles are compared after `plain`, because that is the form the label holds.
    for (std::size_t i = 0; sameTitles && i < statuses.size(); ++i) {
        sameTitles = rows_[i]->title.get_text() == plain(statuses[i].title);
    }
    if (!sameTitles) {
        // The boxes leave their parents before `clear` destroys the objects they belong to. The
        // popover's heading is not among them and stays.
        for (auto& row : rows_) statusList_.remove(row->box);
        for (auto& chip : chipItems_) chips_.remove(chip->box);
        rows_.clear();
        chipItems_.clear();
        for (const OperatorStatus& status : statuses) {
            rows_.push_back(std::make_unique<StatusRow>(status, clipboard_));
            statusList_.append(rows_.back()->box);
            chipItems_.push_back(std::make_unique<Chip>());
            chips_.append(chipItems_.back()->box);
        }
    }
    // New chips get their first text here, along with the update of kept ones.
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        rows_[i]->show(statuses[i]);
        chipItems_[i]->show(statuses[i]);
    }
}

void OperatorMessageBar::setMode(Mode mode, bool hasStatuses) {
    mode_ = mode;
    const bool messages = mode == Mode::messages;
    WidgetUpdates::oneClassOf(*this, {"messages", "chips", "empty"},
                              messages              ? "messages"
                              : mode == Mode::chips ? "chips"
                                                    : "empty");
    // Removes the colour of the last message, which would otherwise stay on the bar behind the
    // chips.
    if (!messages) setTone(*this, toneClass(Tone::secondary));
    set_spacing(messages ? 12 : 14);
    for (Gtk::Widget* item :
         std::initializer_list<Gtk::Widget*>{&icon_, &first_, &details_, &copy_, &dismiss_}) {
        item->set_visible(messages);
    }
    chips_.set_visible(mode == Mode::chips);
    // Pushes the status button to the far end beside the chips; in messages mode the expanding
    // message label does that instead.
    spacer_.set_visible(mode == Mode::chips);
    statusButton_.set_visible(mode != Mode::empty && hasStatuses);
    // The popover hangs from this button, so it is closed when the button goes.
    if (!statusButton_.get_visible()) statusPopover_.popdown();
    Accessibility::hidden(*this, mode == Mode::empty);
}

// The callback holds the text it sent and a weak pointer to `self_`. Only the bar owns `self_`, so
// once the bar is destroyed the lock fails and the answer is dropped.
void OperatorMessageBar::copyMessages() {
    const std::string text = copyText_;
    clipboard_(text, [weak = std::weak_ptr(self_), text](bool accepted) {
        const auto self = weak.lock();
        if (!self) return;
        OperatorMessageBar& bar = **self;
        // Messages that changed meanwhile were not the ones copied.
        bar.setCopied(accepted && bar.copyText_ == text);
    });
}

// Leaves the bar's own state alone: the strip changes when the model signals and `refresh` runs.
void OperatorMessageBar::dismissMessages() {
    detailsPopover_.popdown();
    messages_.dismissOperatorMessages();
}

// No timer takes the check mark back: it stays until the copy text changes or a later copy is not
// accepted.
void OperatorMessageBar::setCopied(bool copied) {
    copied_ = copied;
    WidgetUpdates::iconName(copy_, QuelvoSymbols::iconName(copied ? "checkmark" : "doc.on.doc"));
    WidgetUpdates::tooltip(copy_, copied ? "Copied" : "Copy status messages");
    Accessibility::label(copy_, copied ? "Status messages copied" : "Copy status messages");
}

}  // namespace quelvo
