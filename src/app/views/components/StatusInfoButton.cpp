/*
 * Shows a note in a popover and copies it through a clipboard writer that answers by callback.
 * message_ holds the note as given, and the label shows it with invalid UTF-8 replaced. setCopied
 * is the one place that changes the copy button's icon, tooltip and accessible label, so the three
 * agree with copied_.
 */
#include "views/components/StatusInfoButton.hpp"

#include "base/Text.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SelectableText.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

StatusInfoButton::StatusInfoButton(std::string title, std::string message,
                                   ClipboardWriter clipboard)
    : title_(std::move(title)),
      message_(std::move(message)),
      clipboard_(std::move(clipboard)),
      self_(std::make_shared<StatusInfoButton*>(this)) {
    button_.set_icon_name(QuelvoSymbols::iconName("info.circle"));
    button_.set_has_frame(false);
    button_.add_css_class("quelvo-status-info");
    button_.add_css_class("quelvo-secondary");
    Accessibility::label(button_, title_ + " information");
    Accessibility::hint(button_, "Show status note and copy button");
    button_.signal_clicked().connect(sigc::mem_fun(*this, &StatusInfoButton::togglePresented));
    append(button_);

    selectableText(note_);
    note_.set_wrap(true);
    note_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    note_.set_xalign(0);
    note_.set_valign(Gtk::Align::START);
    note_.set_hexpand(true);
    note_.set_max_width_chars(40);
    copy_.set_has_frame(false);
    copy_.set_valign(Gtk::Align::START);
    copy_.signal_clicked().connect(sigc::mem_fun(*this, &StatusInfoButton::copyNote));
    content_.append(note_);
    content_.append(copy_);
    content_.set_margin(16);
    content_.set_size_request(360, -1);
    content_.add_css_class("quelvo-body");
    popover_.set_child(content_);
    popover_.set_position(Gtk::PositionType::RIGHT);
    // The popover is attached by hand rather than appended to a container, so the destructor has
    // to detach it again.
    popover_.set_parent(button_);
    // Each opening starts with the plain copy icon, because closing resets it.
    popover_.signal_closed().connect([this] { setCopied(false); });
    note_.set_text(text::replacingInvalidUtf8(message_));
    setCopied(false);
}

StatusInfoButton::~StatusInfoButton() {
    popover_.unparent();
}

void StatusInfoButton::setMessage(const std::string& message) {
    // An unchanged note returns early, which keeps the "Copied" state and the operator's text
    // selection.
    if (message == message_) return;
    message_ = message;
    note_.set_text(text::replacingInvalidUtf8(message_));
    setCopied(false);
}

void StatusInfoButton::togglePresented() {
    if (popover_.get_visible()) {
        popover_.popdown();
    } else {
        popover_.popup();
    }
}

void StatusInfoButton::copyNote() {
    // The text is kept by value so that the answer can be compared with the note as it is by then.
    const std::string copiedText = message_;
    // Only a weak pointer goes into the callback. The destructor drops self_, the sole lasting
    // owner, so a late answer finds nothing to lock and returns before touching the widget.
    clipboard_(copiedText, [weak = std::weak_ptr(self_), copiedText](bool accepted) {
        const auto self = weak.lock();
        if (!self) return;
        StatusInfoButton& button = **self;
        // A note that moved on meanwhile was not the one copied.
        button.setCopied(accepted && button.message_ == copiedText && button.presented());
    });
}

void StatusInfoButton::setCopied(bool copied) {
    copied_ = copied;
    WidgetUpdates::iconName(copy_, QuelvoSymbols::iconName(copied ? "checkmark" : "doc.on.doc"));
    WidgetUpdates::tooltip(copy_, copied ? "Copied" : "Copy note");
    Accessibility::label(copy_, (copied ? "Copied " : "Copy ") + title_ + " note");
}

}  // namespace quelvo
