/*
 * Builds the about window in one go as a centred column. The `add...` helpers each append to
 * `stack_`, so the order of their calls in the constructor is the order on screen. Pages and
 * folders are opened through `opener_`, which is held by reference and must outlive the window.
 * Closing only hides the window, so it can be presented again.
 */
#include "views/shell/QuelvoAboutView.hpp"

#include "views/components/EscapeKey.hpp"

namespace quelvo {

namespace {

// `width` is the content alone: with a padding of 32 on both sides the window becomes at least 420
// + 64 = 484 wide.
constexpr int width = 420;
constexpr int padding = 32;
constexpr int iconSize = 80;

}  // namespace

// `links_` reads the member `build_.info`, as the parameter has been moved from by then. This
// relies on `build_` being declared before `links_` in the class.
QuelvoAboutView::QuelvoAboutView(QuelvoDistribution distribution, Build build, UrlOpener& opener)
    : build_(std::move(build)), opener_(opener), links_(build_.info) {
    set_title("About " + distribution.name);
    set_resizable(false);
    set_modal(true);
    set_hide_on_close(true);
    stack_.add_css_class("quelvo-workspace");
    stack_.add_css_class("quelvo-body");
    stack_.set_margin(0);
    stack_.set_size_request(width, -1);
    for (auto side : {&Gtk::Widget::set_margin_top, &Gtk::Widget::set_margin_bottom,
                      &Gtk::Widget::set_margin_start, &Gtk::Widget::set_margin_end}) {
        (stack_.*side)(padding);
    }
    addIcon();
    addLabel(distribution.name, "quelvo-title-1").add_css_class("quelvo-bold");
    addLabel(versionLine(build_.info), "quelvo-secondary");
    addLabel(distribution.label, "quelvo-headline");
    Gtk::Label& detail = addLabel(distribution.detail, "quelvo-callout");
    detail.add_css_class("quelvo-secondary");
    detail.set_wrap(true);
    detail.set_justify(Gtk::Justification::CENTER);
    detail.set_max_width_chars(48);
    addLabel("Your team. Your moments.", "quelvo-body");
    addLinks();
    addButtons();

    // The padding is made of margins, which lie outside the area that `stack_` paints. The outer
    // box carries the same style class so that the border around the column matches it.
    auto frame = Gtk::make_managed<Gtk::Box>();
    frame->add_css_class("quelvo-workspace");
    frame->append(stack_);
    set_child(*frame);

    onEscape(*this, [this] { close(); });
}

// Each value falls back on its own: with only the build number 43 present the line reads "Version
// Preview · Build 43".
std::string QuelvoAboutView::versionLine(const InfoDictionary& info) {
    return "Version " + info.string("CFBundleShortVersionString").value_or("Preview") +
           " \u00b7 Build " + info.string("CFBundleVersion").value_or("\u2014");
}

// Without the icon file the rest moves up.
void QuelvoAboutView::addIcon() {
    if (!build_.resources) return;
    const std::filesystem::path file = *build_.resources / "icons" / "zorvanta-quelvo.png";
    // Loading throws when the file is missing or cannot be decoded. The icon is appended last, so
    // a failure leaves the column untouched and the window still opens.
    try {
        auto texture = Gdk::Texture::create_from_filename(file.string());
        auto icon = Gtk::make_managed<Gtk::Image>(texture);
        icon->set_pixel_size(iconSize);
        // A picture has no text for screen readers, so it is given a name here; the C function's
        // list of properties must end with -1.
        gtk_accessible_update_property(GTK_ACCESSIBLE(icon->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       "Zorvanta Quelvo icon", -1);
        stack_.append(*icon);
    } catch (const Glib::Error&) {
    }
}

// The label belongs to `stack_`; the returned reference lets the caller add further styles or
// wrapping.
Gtk::Label& QuelvoAboutView::addLabel(const std::string& text, const char* style) {
    auto label = Gtk::make_managed<Gtk::Label>(text);
    label->add_css_class(style);
    label->set_halign(Gtk::Align::CENTER);
    stack_.append(*label);
    return *label;
}

Gtk::Button& QuelvoAboutView::linkButton(const char* title) {
    auto button = Gtk::make_managed<Gtk::Button>(title);
    button->add_css_class("quelvo-link");
    return *button;
}

void QuelvoAboutView::addLinks() {
    auto row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 24);
    row->set_halign(Gtk::Align::CENTER);
    row->set_valign(Gtk::Align::CENTER);
    addLink(*row, "Privacy", links_.privacy());
    addLink(*row, "Terms", links_.terms());
    addLink(*row, "Help", links_.help());
    stack_.append(*row);
}

// A build without the maker's web site has nothing to open.
void QuelvoAboutView::addLink(Gtk::Box& row, const char* title, const std::optional<Url>& page) {
    Gtk::Button& button = linkButton(title);
    // A missing page greys its button out instead of removing it, so the row keeps its three
    // entries. The address is copied into the click handler, which runs long after this call has
    // ended.
    button.set_sensitive(page.has_value());
    if (page) button.signal_clicked().connect([this, url = *page] { opener_.open(url); });
    row.append(button);
}

void QuelvoAboutView::addButtons() {
    Gtk::Button& acknowledgements = linkButton("Open-source acknowledgements");
    acknowledgements.set_halign(Gtk::Align::CENTER);
    acknowledgements.signal_clicked().connect([this] {
        // The path is optional, so it is checked before use: a build without resources has no
        // licence folder to open.
        if (build_.resources) opener_.openFolder(*build_.resources / "Licenses");
    });
    stack_.append(acknowledgements);

    auto done = Gtk::make_managed<Gtk::Button>("Done");
    done->add_css_class("quelvo-button");
    done->set_halign(Gtk::Align::CENTER);
    done->signal_clicked().connect([this] { close(); });
    stack_.append(*done);
}

}  // namespace quelvo
