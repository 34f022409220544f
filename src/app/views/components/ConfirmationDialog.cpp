/*
 * Builds the confirmation window and leads every way out of it, be it a button, Escape or hiding,
 * into answer(), which passes on the first answer and ignores later ones. The opener wraps the
 * dialog for a presenter and turns that single answer into a dismissal, followed by the action if
 * it was confirmed.
 */
#include "views/components/ConfirmationDialog.hpp"

#include "views/components/EscapeKey.hpp"

namespace quelvo {

ConfirmationDialog::ConfirmationDialog(const BroadcastConfirmation& words,
                                       std::function<void(bool)> answered)
    : answered_(std::move(answered)) {
    set_modal(true);
    set_resizable(false);
    // Closing only hides the window, which reaches the hide handler below and so counts as
    // cancelling.
    set_hide_on_close(true);
    set_title(words.title);
    set_default_size(420, -1);
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    // Model texts name games and events from outside: plain text only.
    title_.set_text(words.title);
    title_.add_css_class("quelvo-headline");
    title_.set_wrap(true);
    title_.set_xalign(0);
    message_.set_text(words.message);
    message_.set_wrap(true);
    message_.set_xalign(0);
    message_.set_max_width_chars(60);
    message_.set_selectable(false);
    cancel_.set_label(words.cancel);
    confirm_.set_label(words.confirm);
    for (Gtk::Button* button : {&cancel_, &confirm_}) button->add_css_class("quelvo-button");
    confirm_.add_css_class(words.destructive ? "destructive" : "primary");
    cancel_.signal_clicked().connect([this] { answer(false); });
    confirm_.signal_clicked().connect([this] { answer(true); });
    buttons_.set_halign(Gtk::Align::END);
    buttons_.append(cancel_);
    buttons_.append(confirm_);
    content_.set_margin(20);
    content_.append(title_);
    content_.append(message_);
    content_.append(buttons_);
    set_child(content_);
    signal_hide().connect([this] { answer(false); });
    onEscape(*this, [this] { answer(false); });
    // Enter cancels by default, so confirming takes a deliberate choice.
    set_default_widget(cancel_);
}

void ConfirmationDialog::answer(bool confirmed) {
    if (!answered_) return;
    // The callback is taken out and cleared before it runs, because it may hide the dialog and so
    // re-enter here. The local copy also outlives the dialog if the callback destroys it; no
    // member may be used after the call.
    auto answered = std::move(answered_);
    answered_ = nullptr;
    answered(confirmed);
}

}  // namespace quelvo

namespace quelvo {

SheetPresenter::Open ConfirmationDialog::opener(std::function<BroadcastConfirmation()> words,
                                                std::function<void()> confirmed) {
    return [words = std::move(words), confirmed = std::move(confirmed)](
               std::function<void()> dismiss) -> std::unique_ptr<Gtk::Window> {
        return std::make_unique<ConfirmationDialog>(words(), [dismiss, confirmed](bool yes) {
            dismiss();
            if (yes) confirmed();
        });
    };
}

}  // namespace quelvo
