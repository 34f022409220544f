/*
 * Edits the waiting screen settings and shows a live preview of a captured web page. Choices and
 * typed text go straight to the content controls; model and source changes come back through
 * refresh(), which writes them into the widgets. As those writes fire the same signals as the
 * operator's edits, updating_ tells the two apart. The preview widget exists only while a web page
 * is chosen and its capture is ready.
 */
#include "views/sheets/PregameSettings.hpp"

#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/ProgramControl.hpp"
#include "model/WebPregameSource.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {
namespace {

constexpr int pickerWidth = 180;

}  // namespace

PregameSettings::PregameSettings(ContentControls& content, WebPregameSource& source,
                                 const ProgramControl& program, const BroadcastState& broadcast)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      content_(content),
      source_(source),
      program_(program),
      broadcast_(broadcast) {
    set_halign(Gtk::Align::FILL);
    // Rows follow the order of visiblePregameScreens, so a row number is also an index into it,
    // both here and in refresh().
    for (PregameScreen kind : visiblePregameScreens) titles_->append(std::string(title(kind)));
    picker_.set_model(titles_);
    picker_.set_size_request(pickerWidth, -1);
    picker_.set_halign(Gtk::Align::END);
    Accessibility::label(picker_, "Waiting screen");
    picker_.property_selected().signal_changed().connect([this] {
        const guint chosen = picker_.get_selected();
        // The bounds test also catches GTK's "nothing selected" position, which lies beyond any
        // row.
        if (updating_ || chosen >= visiblePregameScreens.size()) return;
        content_.setPregameScreen(visiblePregameScreens[chosen]);
    });
    kindLabel_.set_hexpand(true);
    kindLabel_.set_xalign(0);
    kindRow_.set_valign(Gtk::Align::CENTER);
    kindRow_.append(kindLabel_);
    kindRow_.append(picker_);
    append(kindRow_);

    address_.set_placeholder_text("https://\u2026");
    address_.add_css_class("quelvo-callout");
    Accessibility::label(address_, "Waiting screen webpage URL");
    // Runs on each edit, not only on Enter, so the model holds the address as typed so far,
    // including unfinished ones.
    address_.signal_changed().connect([this] {
        if (!updating_) content_.setPregameURL(address_.get_text());
    });
    append(address_);

    preview_.signal_clicked().connect([this] { content_.previewPregame(); });
    close_.signal_clicked().connect([this] { source_.stop(); });
    buttons_.append(preview_);
    buttons_.append(close_);
    append(buttons_);
    previewFrame_.set_overflow(Gtk::Overflow::HIDDEN);
    previewFrame_.add_css_class("quelvo-rounded-6");
    append(previewFrame_);

    const auto redraw = sigc::mem_fun(*this, &PregameSettings::refresh);
    refreshOn(redraw, content.pregameScreen(), content.pregameURL(), content.waitingRequested(),
              program.status(), broadcast.updateSessionActive(), source_.ready(),
              source_.loading());
    refresh();
}

// Any one of the three is enough. A requested waiting screen locks the block even before the
// program status reports it as shown.
bool PregameSettings::locked() const {
    return program_.status()->pregame || content_.waitingRequested().get() ||
           broadcast_.updateSessionActive().get();
}

void PregameSettings::refresh() {
    // Must be set before the first widget is written and cleared after the last, or the picker and
    // the address would send the model's own values back to it.
    updating_ = true;
    const bool onProgram = program_.status()->pregame;
    const bool updating = broadcast_.updateSessionActive().get();
    const bool webpage = content_.pregameScreen().get() == PregameScreen::webpage;
    const bool loading = source_.loading().get();
    const bool ready = source_.ready().get();
    // If the model's kind is not among the visible ones, no row matches and the picker keeps its
    // present row.
    for (guint i = 0; i < visiblePregameScreens.size(); ++i) {
        if (visiblePregameScreens[i] == content_.pregameScreen().get()) picker_.set_selected(i);
    }
    picker_.set_sensitive(!locked());
    address_.set_visible(webpage);
    address_.set_sensitive(!locked());
    // Typing changes the model, which can lead back here. Setting the text again would move the
    // cursor to the start, so the entry is left alone when it already matches.
    if (std::string(address_.get_text()) != content_.pregameURL().get()) {
        address_.set_text(content_.pregameURL().get());
    }
    buttons_.set_visible(webpage);
    preview_.set_label(loading ? "Loading\u2026" : "Preview page");
    preview_.set_sensitive(!loading && !onProgram && !updating && !content_.pregameURL()->empty());
    close_.set_visible(ready || loading);
    // Closing stops the source, so it is barred while the waiting screen is on the program or
    // requested. Unlike previewing, it stays possible during a broadcast update.
    close_.set_sensitive(!onProgram && !content_.waitingRequested().get());
    showPreview(webpage && ready);
    updating_ = false;
}

void PregameSettings::showPreview(bool shown) {
    previewFrame_.set_visible(shown);
    // Runs on every refresh, so it returns early when the widget already matches the wish. This
    // keeps a running preview from being rebuilt at each model change.
    if (shown == (pagePreview_ != nullptr)) return;
    if (!shown) {
        // The frame lets go of its child before the widget is destroyed; the order matters because
        // the frame does not own it.
        previewFrame_.unset_child();
        pagePreview_.reset();
        return;
    }
    const std::shared_ptr<ProgramFrameStore> frames = source_.frames();
    // With no frame store the pointer stays null, so the next refresh tries again.
    if (!frames) return;
    pagePreview_ = std::make_unique<ProgramPreview>(*frames);
    previewFrame_.set_child(*pagePreview_);
}

}  // namespace quelvo
