/*
 * Lays out the header, access entry, message, spinner and page in one column, then follows the
 * browser through its signals. The controls call the browser or the given actions; scale, message,
 * progress and page come back through the show methods, which read the browser's present values
 * afresh and so don't depend on which signal came first. The text of the link field is the panel's
 * own state, emptied on unmap, on a change of game and after an accepted link.
 */
#include "views/scorekeeper/ScorekeeperPanel.hpp"

#include <cmath>

#include "base/Text.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

namespace {

void caption(Gtk::Widget& widget) {
    widget.add_css_class("quelvo-caption-1");
}

void small(Gtk::Button& button) {
    button.add_css_class("quelvo-button");
    button.add_css_class("compact");
    caption(button);
    button.set_valign(Gtk::Align::CENTER);
}

void symbolButton(Gtk::Button& button, const char* symbol, const char* name) {
    small(button);
    button.set_icon_name(QuelvoSymbols::iconName(symbol));
    Accessibility::label(button, name);
}

}  // namespace

// Rounds before the cast, which alone would cut off the fraction: 1.15 * 100 is 114.99999999999999
// in a double and would read "114%" instead of "115%".
std::string ScorekeeperPanel::percentage(double scale) {
    return std::to_string(static_cast<long>(std::round(scale * 100))) + "%";
}

// The button's content is a box of symbol and text, so the accessible name is set on the button
// itself and the symbol is hidden from assistive tools. The managed children are freed with the
// button.
void ScorekeeperPanel::makeBackButton(Gtk::Button& button,
                                      std::function<void()> returnToBroadcast) {
    small(button);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    auto* symbol = Gtk::make_managed<Gtk::Image>();
    QuelvoSymbols::show(*symbol, "chevron.left");
    Accessibility::hidden(*symbol, true);
    content->append(*symbol);
    content->append(*Gtk::make_managed<Gtk::Label>("Broadcast"));
    button.set_child(*content);
    Accessibility::label(button, "Back to Broadcast");
    button.signal_clicked().connect(std::move(returnToBroadcast));
}

ScorekeeperPanel::ScorekeeperPanel(ScorekeeperBrowser& browser, Actions actions,
                                   std::unique_ptr<Gtk::Widget> accessControl,
                                   std::unique_ptr<Gtk::Widget> accessStatus)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      browser_(browser),
      actions_(std::move(actions)),
      accessControl_(std::move(accessControl)),
      accessStatus_(std::move(accessStatus)) {
    set_margin(12);
    set_halign(Gtk::Align::FILL);
    buildHeader();
    append(header_);
    buildAccessEntry();
    append(accessEntry_);

    caption(message_);
    message_.add_css_class("quelvo-attention");
    message_.set_wrap(true);
    message_.set_xalign(0);
    append(message_);
    Accessibility::label(progress_, "Loading scorekeeper");
    progress_.set_halign(Gtk::Align::START);
    append(progress_);

    page_.set_hexpand(true);
    page_.set_vexpand(true);
    page_.set_overflow(Gtk::Overflow::HIDDEN);
    page_.add_css_class("quelvo-scorekeeper-page");
    noPage_.add_css_class("quelvo-secondary");
    noPage_.set_halign(Gtk::Align::START);
    noPageSpace_.set_vexpand(true);
    append(page_);

    // These lambdas hold a bare `this`, which sigc cannot track, and the browser outlives the
    // panel, so the connections are kept for the destructor to cut.
    connections_ = {
        browser_.webView().changed().connect([this] { showPage(); }),
        browser_.message().changed().connect([this] { showMessage(); }),
        browser_.loading().changed().connect([this] { showMessage(); }),
        browser_.pageScale().changed().connect([this] { showScale(); }),
        browser_.gameID().changed().connect([this] { closeAccess(); }),
    };
    // Taking the panel off screen drops a link that was typed but not opened. Emptying the field
    // emits its changed signal, which also turns the "Open link" button off.
    signal_unmap().connect([this] { link_.set_text(""); });
    showScale();
    showMessage();
    showPage();
}

ScorekeeperPanel::~ScorekeeperPanel() {
    for (sigc::connection& connection : connections_) connection.disconnect();
    // The web view comes from the browser and is not the panel's to destroy, so it is taken out
    // before `page_` goes.
    if (pageView_) page_.remove(*pageView_);
}

// At most one access control goes into the header: a given widget comes first, then "Manage
// access…", then the link toggle, which a device-only browser does not get. Without the toggle the
// access entry stays hidden, as only the toggle's handler shows it.
void ScorekeeperPanel::buildHeader() {
    makeBackButton(back_, actions_.returnToBroadcast);
    header_.append(back_);
    if (accessControl_) {
        header_.append(*accessControl_);
    } else if (actions_.manageApproval) {
        small(manage_);
        manage_.signal_clicked().connect(actions_.manageApproval);
        header_.append(manage_);
    } else if (!browser_.deviceOnly()) {
        small(access_);
        // This also runs when code turns an active toggle off, which is how submitLink and
        // closeAccess hide the entry.
        access_.signal_toggled().connect(
            [this] { accessEntry_.set_visible(access_.get_active()); });
        header_.append(access_);
    }
    if (accessStatus_) header_.append(*accessStatus_);
    spacer_.set_hexpand(true);
    header_.append(spacer_);
    buildSizeMenu();
    header_.append(size_);
    symbolButton(reload_, "arrow.clockwise", "Reload scorekeeper");
    reload_.signal_clicked().connect([this] { browser_.reload(); });
    header_.append(reload_);
    symbolButton(openBrowser_, "arrow.up.right.square", "Open scorekeeper in browser");
    openBrowser_.set_tooltip_text("Browser fallback \u2014 sign in separately");
    openBrowser_.signal_clicked().connect(actions_.openBrowser);
    header_.append(openBrowser_);
}

void ScorekeeperPanel::buildSizeMenu() {
    size_.set_has_frame(false);
    size_.set_valign(Gtk::Align::CENTER);
    caption(size_);
    Accessibility::label(size_, "Scorekeeper display size");
    size_.set_tooltip_text("Resize scoring controls without reloading the game");
    // Buttons and check marks are stored in the order of `pageScales`, because showScale pairs all
    // three by index.
    for (double scale : ScorekeeperBrowser::pageScales) {
        auto item = std::make_unique<Gtk::Button>();
        auto check = std::make_unique<Gtk::Image>();
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        row->append(*Gtk::make_managed<Gtk::Label>(percentage(scale)));
        QuelvoSymbols::show(*check, "checkmark");
        Accessibility::hidden(*check, true);
        row->append(*check);
        item->set_child(*row);
        item->set_has_frame(false);
        caption(*item);
        Accessibility::label(*item, percentage(scale));
        // `scale` is captured by value, as the loop variable is gone by the time of a click.
        item->signal_clicked().connect([this, scale] {
            sizePopover_.popdown();
            browser_.setPageScale(scale);
        });
        sizeItems_.append(*item);
        // Moving the pointer leaves the widget at its address, so the box's child stays valid.
        sizeButtons_.push_back(std::move(item));
        sizeChecks_.push_back(std::move(check));
    }
    sizePopover_.set_child(sizeItems_);
    size_.set_popover(sizePopover_);
}

void ScorekeeperPanel::buildAccessEntry() {
    note_.set_wrap(true);
    note_.set_xalign(0);
    caption(note_);
    note_.add_css_class("quelvo-secondary");
    // Masks the characters, since a sign-in link on screen could be read and used like a password.
    link_.set_visibility(false);
    link_.set_placeholder_text("Scoring or email sign-in link");
    Accessibility::label(link_, "Zorvanta scoring or email sign-in link");
    link_.signal_activate().connect([this] { submitLink(); });
    link_.signal_changed().connect(
        [this] { openLink_.set_sensitive(!text::trimmed(link_.get_text().raw()).empty()); });
    small(openLink_);
    openLink_.set_halign(Gtk::Align::START);
    openLink_.set_sensitive(false);
    openLink_.signal_clicked().connect([this] { submitLink(); });
    accessEntry_.append(note_);
    accessEntry_.append(link_);
    accessEntry_.append(openLink_);
    accessEntry_.set_visible(false);
}

void ScorekeeperPanel::submitLink() {
    // Enter in the field gets here even while the button is insensitive, so the test for blank
    // text is repeated.
    if (text::trimmed(link_.get_text().raw()).empty()) return;
    // The browser gets the text untrimmed. When it returns false, the text and the open entry
    // stay, so the operator can correct the link.
    if (browser_.useAccessLink(link_.get_text().raw())) {
        link_.set_text("");
        access_.set_active(false);
    }
}

// Runs on a change of game, so that a link pasted for the previous game is not opened for the next
// one.
void ScorekeeperPanel::closeAccess() {
    link_.set_text("");
    access_.set_active(false);
}

void ScorekeeperPanel::showScale() {
    const double current = browser_.pageScale().get();
    size_.set_label(percentage(current));
    for (std::size_t i = 0; i < sizeChecks_.size(); ++i) {
        // Opacity, unlike visibility, keeps the mark's space, so the rows don't change width. The
        // exact comparison works for scales chosen in the menu, which come from this same array; a
        // scale outside it marks no row.
        sizeChecks_[i]->set_opacity(ScorekeeperBrowser::pageScales[i] == current ? 1 : 0);
        Accessibility::selected(*sizeButtons_[i], ScorekeeperBrowser::pageScales[i] == current);
    }
}

void ScorekeeperPanel::showMessage() {
    const std::optional<std::string>& text = browser_.message().get();
    message_.set_text(text.value_or(""));
    message_.set_visible(text.has_value());
    progress_.set_visible(browser_.loading().get());
    progress_.set_spinning(browser_.loading().get());
}

void ScorekeeperPanel::showPage() {
    if (pageView_) page_.remove(*pageView_);
    pageView_ = nullptr;
    // The label and its spacer go in and out together, so one test for a parent answers for both.
    if (noPage_.get_parent()) {
        page_.remove(noPage_);
        page_.remove(noPageSpace_);
    }
    WebKitWebView* view = browser_.webView().get();
    if (!view) {
        page_.remove_css_class("quelvo-scorekeeper-page-shown");
        page_.append(noPage_);
        page_.append(noPageSpace_);
        return;
    }
    // Glib::wrap gives the C++ wrapper bound to the existing GObject, not a new widget, so the
    // panel must not delete it. While it is a child of `page_`, the box holds a reference to it.
    pageView_ = Glib::wrap(GTK_WIDGET(view));
    pageView_->set_hexpand(true);
    pageView_->set_vexpand(true);
    page_.add_css_class("quelvo-scorekeeper-page-shown");
    page_.append(*pageView_);
}

}  // namespace quelvo
