/*
 * Shows the local scorekeeper's web view under a header and an issue line, both driven by the
 * browser's change signals. The web view is a plain GTK widget owned elsewhere, so showPage()
 * moves it in and out of the page box through the C API and remembers in shown_ which one is
 * there.
 */
#include "views/scorekeeper/LocalScorekeeperPanel.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/scorekeeper/ScorekeeperPanel.hpp"

namespace quelvo {

namespace {

// The button has no text of its own, so the help string serves as both the tooltip and the
// accessible name.
void iconButton(Gtk::Button& button, const char* symbol, const char* help) {
    button.set_icon_name(QuelvoSymbols::iconName(symbol));
    button.set_tooltip_text(help);
    Accessibility::label(button, help);
    button.add_css_class("quelvo-button");
    button.add_css_class("compact");
}

}  // namespace

LocalScorekeeperPanel::LocalScorekeeperPanel(LocalScorekeeper& browser, std::function<void()> back,
                                             std::function<void()> exportHistory)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), browser_(browser) {
    set_margin(12);
    set_halign(Gtk::Align::FILL);

    ScorekeeperPanel::makeBackButton(back_, std::move(back));

    QuelvoSymbols::show(local_, "internaldrive.fill");
    local_.set_tooltip_text(localHelp);
    Accessibility::label(local_, localHelp);
    // Expanding while aligned to the end pushes the sign, export and reload to the right edge.
    local_.set_hexpand(true);
    local_.set_halign(Gtk::Align::END);
    iconButton(export_, "square.and.arrow.up", exportHelp);
    export_.signal_clicked().connect(std::move(exportHistory));
    iconButton(reload_, "arrow.clockwise", reloadHelp);
    reload_.signal_clicked().connect([this] { browser_.reload(); });

    header_.add_css_class("quelvo-caption-1");
    header_.append(back_);
    header_.append(local_);
    header_.append(export_);
    header_.append(reload_);
    append(header_);

    issue_.add_css_class("quelvo-caption-1");
    issue_.add_css_class("quelvo-attention");
    issue_.set_wrap(true);
    issue_.set_xalign(0);
    append(issue_);

    page_.set_vexpand(true);
    append(page_);

    browser_.issue().changed().connect(sigc::mem_fun(*this, &LocalScorekeeperPanel::showIssue));
    browser_.web().changed().connect(sigc::mem_fun(*this, &LocalScorekeeperPanel::showPage));
    // The signals tell of later changes; the values already present are shown by hand.
    showIssue();
    showPage();
}

void LocalScorekeeperPanel::showIssue() {
    const auto& issue = browser_.issue().get();
    issue_.set_text(issue.value_or(""));
    issue_.set_visible(issue.has_value());
}

// A new web view replaces the old one.
void LocalScorekeeperPanel::showPage() {
    // shown_ is updated before the null check, so losing the view also empties the page box. The
    // new view is taken from any former parent first, because gtk_box_append needs a widget
    // without one.
    WebKitWebView* view = browser_.web().get();
    if (view == shown_) return;
    if (shown_) gtk_box_remove(page_.gobj(), GTK_WIDGET(shown_));
    shown_ = view;
    if (!view) return;
    GtkWidget* widget = GTK_WIDGET(view);
    // The host keeps its own reference; the panel only shows the view.
    if (gtk_widget_get_parent(widget)) gtk_widget_unparent(widget);
    gtk_widget_set_vexpand(widget, TRUE);
    gtk_widget_set_hexpand(widget, TRUE);
    gtk_box_append(page_.gobj(), widget);
}

}  // namespace quelvo
