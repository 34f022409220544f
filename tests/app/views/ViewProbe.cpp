/*
 * Drives and inspects live GTK widgets for view tests, and renders them to pictures that are
 * checked as they are made. The tree searches, text readers and picture checks share one
 * depth-first walk, whose callback can prune a branch or end the search. Waiting runs the default
 * GLib main context, so these calls belong on the GTK thread, after startGtk. A screenshot settles
 * the layout, checks the icons, renders to a Cairo surface, checks control fills in its pixels and
 * then writes the PNG. Those checks raise non-fatal test failures, so the picture is still written
 * when one fails.
 */
#include "ViewProbe.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "views/components/QuelvoSymbols.hpp"
#include "views/components/QuelvoTheme.hpp"

namespace quelvo::view_test {

namespace {

// Visits `root` and its descendants in tree order; `visit` returns whether to go below a widget.
void walk(Gtk::Widget& root, const std::function<bool(Gtk::Widget&)>& visit) {
    // A false answer prunes this widget's subtree only; its siblings are still visited. A search
    // that wants to stop altogether must therefore keep answering false once it has its result.
    if (!visit(root)) return;
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        walk(*child, visit);
    }
}

// An accessible label that matches wins at once. The second test lets a button be found by the
// text it was built with, even when the accessible label property does not hold it.
bool named(Gtk::Widget& widget, const std::string& name) {
    if (accessibleMismatch(widget, Gtk::Accessible::Property::LABEL, name).empty()) return true;
    auto* asButton = dynamic_cast<Gtk::Button*>(&widget);
    return asButton && asButton->get_label().raw() == name;
}

// What was queued is drawn first, and the layout that follows an allocation one frame later: the
// picture is that of the second painted frame.
void settle(Gtk::Widget& widget) {
    // A widget without an allocation has no size to picture. The wait is bounded by iterateUntil's
    // default limit and its result is not used, so a widget that stays at zero size goes on to the
    // steps below.
    iterateUntil([&] { return widget.get_width() > 0 && widget.get_height() > 0; });
    // A widget outside a realized window has no frame clock, and so no frames to wait for.
    auto clock = widget.get_frame_clock();
    if (!clock) return;
    for (int frame = 0; frame < 2; ++frame) {
        bool painted = false;
        // The handler writes to a local of this loop pass, so it is disconnected before the pass
        // ends; a later paint would otherwise write to a variable that is gone.
        auto paint = clock->signal_paint().connect([&] { painted = true; });
        // An idle clock paints nothing, so each pass asks for a frame of its own; without this the
        // wait would run to its five seconds.
        widget.queue_draw();
        iterateUntil([&] { return painted; }, 5);
        paint.disconnect();
    }
}

// Why `image` shows no symbol, or empty when it shows one the theme has. The theme draws its
// missing-image placeholder for a file that is not there, as gtkmm's string constructor makes.
std::string symbolFault(Gtk::Image& image) {
    auto theme = Gtk::IconTheme::get_for_display(image.get_display());
    switch (image.get_storage_type()) {
        case Gtk::Image::Type::EMPTY:
            return "an empty image";
        case Gtk::Image::Type::ICON_NAME: {
            const std::string icon = image.get_icon_name();
            // The prefix also catches variants such as "image-missing-symbolic". This test and the
            // next come before the theme lookup, because a theme may well have these icons and
            // would then report them as fine.
            if (icon.starts_with("image-missing")) return "the missing-image placeholder";
            if (icon == QuelvoSymbols::fallbackIcon) return "a symbol with no icon";
            if (!theme->has_icon(icon)) return "the icon " + icon + ", which the theme lacks";
            return "";
        }
        case Gtk::Image::Type::GICON:
            return theme->has_gicon(image.get_gicon()) ? "" : "an icon the theme lacks";
        // A paintable can be set and still draw nothing: a zero intrinsic width or height counts
        // as empty, as does a null paintable.
        case Gtk::Image::Type::PAINTABLE: {
            auto paintable = image.get_paintable();
            const bool drawn = paintable && paintable->get_intrinsic_width() > 0 &&
                               paintable->get_intrinsic_height() > 0;
            return drawn ? "" : "an empty picture";
        }
    }
    // Reached for a storage type the switch does not name; such an image passes.
    return "";
}

// Where `widget` sits below `root`, by the CSS names of its ancestors and the first text beside it.
std::string placeOf(Gtk::Widget& widget, Gtk::Widget& root) {
    std::string place = widget.get_css_name();
    // The path grows outwards, each ancestor being put in front: an image in a button in a root
    // box reads "box > button > image". It ends at the root, or at a widget without a parent.
    for (Gtk::Widget* at = &widget; at != &root && at->get_parent();) {
        at = at->get_parent();
        place = std::string(at->get_css_name()) + " > " + place;
    }
    if (Gtk::Widget* parent = widget.get_parent()) {
        const std::vector<std::string> beside = shownTexts(*parent);
        if (!beside.empty()) place += " beside \"" + beside.front() + "\"";
    }
    return place;
}

// Every shown image below `root` shows a symbol: one that shows none fails the test.
void expectSymbolsShown(Gtk::Widget& root, const std::string& name) {
    walk(root, [&](Gtk::Widget& widget) {
        // Returning false skips the hidden widget's whole subtree. The second flag matters for
        // containers such as a stack, which hide a child on their own while its visible property
        // stays true.
        if (!widget.get_visible() || !widget.get_child_visible()) return false;
        // GTK's colour swatch keeps an empty image for the check it shows when selected.
        if (widget.get_css_name() == "colorswatch") return false;
        if (auto* image = dynamic_cast<Gtk::Image*>(&widget)) {
            const std::string fault = symbolFault(*image);
            if (!fault.empty()) {
                // ADD_FAILURE does not leave the function, so one walk reports each faulty image
                // in the picture, not just the first.
                ADD_FAILURE() << name << " shows " << fault << " at " << placeOf(widget, root);
            }
        }
        return true;
    });
}

// The point of a control that shows its fill: inside its rounded edge, clear of its words and
// of a tick's mark. None for a control the probe does not read.
std::optional<std::pair<int, int>> fillPoint(Gtk::Widget& widget, const graphene_rect_t& box) {
    // Points are in picture pixels with fractions cut off. A button at (10, 20) of 80 by 30 is
    // read at (13, 35): three pixels in from its left edge, at half its height.
    const int x = int(box.origin.x), y = int(box.origin.y);
    const int width = int(box.size.width), height = int(box.size.height);
    const std::string node = widget.get_css_name();
    // The cast also accepts classes derived from Gtk::Button, such as toggle buttons, including
    // the one inside a drop-down.
    if (dynamic_cast<Gtk::Button*>(&widget)) return std::pair{x + 3, y + height / 2};
    if (node == "check" || node == "radio") return std::pair{x + width / 2, y + 2};
    if (dynamic_cast<Gtk::PopoverMenuBar*>(&widget)) return std::pair{x + 1, y + 1};
    return std::nullopt;
}

// Every shown control below `root` wears the application's look: one drawn in the toolkit's own
// fill fails the test.
void expectApplicationFills(Gtk::Widget& root, const Cairo::RefPtr<Cairo::ImageSurface>& image,
                            const std::string& name) {
    walk(root, [&](Gtk::Widget& widget) {
        if (!widget.get_visible() || !widget.get_child_visible()) return false;
        const graphene_rect_t box = boundsIn(root, widget);
        // The size limit leaves out controls too small for the offsets in fillPoint, and also the
        // empty box that boundsIn returns when it cannot place a widget.
        const auto point =
            box.size.width >= 8 && box.size.height >= 8 ? fillPoint(widget, box) : std::nullopt;
        // A control may lie partly outside the picture, for instance when scrolled. pixelAt does
        // no range check, so the point is tested against all four edges first.
        if (point && point->first >= 0 && point->second >= 0 && point->first < image->get_width() &&
            point->second < image->get_height()) {
            const std::uint32_t fill = pixelAt(image, point->first, point->second);
            if (toolkitFill(fill)) {
                // Seven characters are needed, six digits and the terminator; pixelAt has masked
                // the value to 24 bits, so it cannot print longer.
                char colour[8];
                std::snprintf(colour, sizeof colour, "%06x", fill);
                ADD_FAILURE() << name << " draws the toolkit's fill #" << colour << " at "
                              << placeOf(widget, root);
            }
        }
        return true;
    });
}

}  // namespace

// A widget's coordinates start inside its padding; its picture starts at its border's edge.
graphene_rect_t boundsIn(const Gtk::Widget& root, const Gtk::Widget& widget) {
    auto* rootWidget = const_cast<GtkWidget*>(root.gobj());
    graphene_rect_t bounds, edge;
    // Asking for the root's bounds in its own coordinates yields where its border edge starts.
    // With 12 pixels of padding and a 1 pixel border that is (-13, -13), so a child at (0, 0) ends
    // up at (13, 13) in the picture.
    if (!gtk_widget_compute_bounds(const_cast<GtkWidget*>(widget.gobj()), rootWidget, &bounds) ||
        !gtk_widget_compute_bounds(rootWidget, rootWidget, &edge)) {
        // GTK cannot relate the two widgets, for example when they share no ancestor. The zero
        // size marks this result, so callers should test the size before using the origin.
        graphene_rect_init(&bounds, -1, -1, 0, 0);
        return bounds;
    }
    bounds.origin.x -= edge.origin.x;
    bounds.origin.y -= edge.origin.y;
    return bounds;
}

void startGtk() {
    // The initializer of a function-local static runs once, so each test suite may call this
    // freely. GTK comes first because the stylesheet needs a display, and the gtkmm setup
    // registers the wrappers that let widgets made by C code appear as gtkmm types in the casts
    // above.
    static const bool started = [] {
        gtk_init();
        Gtk::init_gtkmm_internals();
        QuelvoTheme::apply();
        return true;
    }();
    (void)started;
}

Gdk::RGBA themeColour(const Glib::ustring& name) {
    // A label outside any window is enough for the lookup, since it reads the style of the
    // display. A missing name fails the test but still returns, with the colour as it was
    // default-constructed.
    Gtk::Label probe;
    Gdk::RGBA colour;
    if (!probe.get_style_context()->lookup_color(name, colour)) {
        ADD_FAILURE() << "the stylesheet names no colour " << name;
    }
    return colour;
}

void drainEvents() {
    // FALSE means do not block: the loop ends at the first pass that dispatches nothing. A source
    // that is always ready would keep it here, which is why clickOnly exists beside click.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool iterateUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    // `done` may turn true on another thread (a test server's log) that wakes no main loop, and
    // the deadline must hold when nothing else arrives: a tick wakes the loop every few ms.
    const guint tick = g_timeout_add(
        5, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    bool met = true;
    // The condition is tested before the first iteration and again before each look at the
    // deadline. One that already holds returns without running the loop, and one met by the last
    // iteration still counts as met.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            met = false;
            break;
        }
        // TRUE blocks until some source is ready, which saves the processor; the tick above bounds
        // that block.
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return met;
}

Gtk::Widget* find(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& widget) {
        // After a match the callback answers false everywhere, so the siblings walk still visits
        // are not searched, and the guard keeps the first match.
        if (!found && named(widget, name)) found = &widget;
        return !found;
    });
    return found;
}

Gtk::Button& button(Gtk::Widget& root, const std::string& name) {
    // The cast gives null both for no match and for a first match that is not a button, so either
    // case throws.
    auto* found = dynamic_cast<Gtk::Button*>(find(root, name));
    if (!found) throw std::runtime_error("no button " + name);
    return *found;
}

std::string accessibleMismatch(Gtk::Widget& widget, Gtk::Accessible::Property property,
                               const std::string& text) {
    // GTK returns null when the property matches, otherwise a newly allocated description that the
    // caller must release with g_free. It is copied into a std::string first.
    char* error = gtk_test_accessible_check_property(
        GTK_ACCESSIBLE(widget.gobj()), static_cast<GtkAccessibleProperty>(property), text.c_str());
    if (!error) return "";
    std::string message = error;
    g_free(error);
    return message;
}

void click(Gtk::Widget& button) {
    clickOnly(button);
    drainEvents();
}

void clickOnly(Gtk::Widget& button) {
    // Emitting the signal bypasses GTK's input handling, which would have ignored an insensitive
    // button, so that rule is applied here. is_sensitive also takes the ancestors into account.
    if (button.is_sensitive()) g_signal_emit_by_name(button.gobj(), "clicked");
}

bool pressKey(Gtk::Widget& widget, const std::string& accelerator) {
    // The shortcut is looked up and activated directly, with no key event sent, so focus and the
    // controller's scope play no part. The returned list is owned here, and so is each item taken
    // from it, hence the matching unrefs.
    GListModel* controllers = gtk_widget_observe_controllers(widget.gobj());
    bool ran = false;
    for (guint c = 0; !ran && c < g_list_model_get_n_items(controllers); ++c) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, c));
        if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
            auto* shortcuts = G_LIST_MODEL(controller);
            for (guint s = 0; !ran && s < g_list_model_get_n_items(shortcuts); ++s) {
                auto* shortcut = GTK_SHORTCUT(g_list_model_get_item(shortcuts, s));
                char* trigger = gtk_shortcut_trigger_to_string(gtk_shortcut_get_trigger(shortcut));
                // The comparison is on GTK's own spelling of the trigger, such as "Escape" or
                // "<Control>s"; a different spelling of the same key does not match.
                if (accelerator == trigger) {
                    // An action that reports it did nothing leaves ran false, and the search goes
                    // on to the next shortcut with that trigger.
                    ran = gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut),
                                                       GTK_SHORTCUT_ACTION_EXCLUSIVE, widget.gobj(),
                                                       nullptr);
                }
                g_free(trigger);
                g_object_unref(shortcut);
            }
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    drainEvents();
    return ran;
}

std::vector<std::string> shownTexts(Gtk::Widget& root, ButtonLabels buttons) {
    std::vector<std::string> texts;
    walk(root, [&](Gtk::Widget& widget) {
        if (!widget.get_visible()) return false;
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        // Only a direct parent counts: a label inside a box inside a button is still listed when
        // button labels are left out.
        const bool onButton = label && dynamic_cast<Gtk::Button*>(label->get_parent());
        if (label && (buttons == ButtonLabels::include || !onButton)) {
            texts.push_back(label->get_text());
        }
        return true;
    });
    return texts;
}

std::string selectedOrFocusedText(Gtk::Widget& root) {
    std::string found;
    walk(root, [&](Gtk::Widget& widget) {
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        int start = 0, end = 0;
        if (label && (label->get_selection_bounds(start, end) || label->has_focus())) {
            found = label->get_text();
        }
        // The empty string stands for nothing found yet, so a focused label without text does not
        // end the search.
        return found.empty();
    });
    return found;
}

bool shows(Gtk::Widget& root, const std::string& text, const char* cssClass) {
    bool found = false;
    walk(root, [&](Gtk::Widget& widget) {
        if (!widget.get_visible()) return false;
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        // The whole text must be equal, not a part of it, and the class must sit on the label
        // itself, not on an ancestor.
        if (label && label->get_text().raw() == text &&
            (!cssClass || label->has_css_class(cssClass))) {
            found = true;
        }
        return !found;
    });
    return found;
}

Cairo::RefPtr<Cairo::ImageSurface> screenshot(Gtk::Widget& widget, const std::string& name,
                                              Background background) {
    settle(widget);
    expectSymbolsShown(widget, name);
    auto paintable = Gtk::WidgetPaintable::create(widget);
    auto snapshot = Gtk::Snapshot::create();
    const int width = paintable->get_intrinsic_width(), height = paintable->get_intrinsic_height();
    paintable->snapshot(snapshot, width, height);
    // gtk_snapshot_free_to_node consumes a reference, so it is given one of its own by gobj_copy
    // while the smart pointer keeps the other. The node is null when the widget drew nothing, and
    // the picture is then plain background.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot->gobj_copy());
    auto image = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, width, height);
    auto context = Cairo::Context::create(image);
    // The background goes down first so that translucent fills blend with it, as they would over a
    // window; the fill check depends on those blended colours.
    context->set_source_rgb(background.red, background.green, background.blue);
    context->paint();
    if (node) {
        gsk_render_node_draw(node, context->cobj());
        gsk_render_node_unref(node);
    }
    // Cairo requires a flush before the surface's memory is read directly, as pixelAt does.
    image->flush();
    expectApplicationFills(widget, image, name);
    const std::filesystem::path folder = QUELVO_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    image->write_to_png((folder / (name + ".png")).string());
    return image;
}

std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y) {
    // The stride counts bytes and may exceed four times the width, so it is applied before the
    // cast to 32-bit pixels. The mask drops alpha. The caller must keep x and y inside the
    // picture.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        image->get_data() + std::ptrdiff_t(y) * image->get_stride());
    return row[x] & 0xffffffu;
}

bool sameColour(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        // The channels become signed before subtracting, as an unsigned difference would wrap.
        // 0x10305a and 0x11315a match; 0x10305c is two steps off in blue and does not.
        const int difference = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (difference > 1 || difference < -1) return false;
    }
    return true;
}

double contrastRatio(std::uint32_t a, std::uint32_t b) {
    const auto luminance = [](std::uint32_t colour) {
        double sum = 0;
        for (const auto& [shift, weight] : {std::pair{16, 0.2126}, {8, 0.7152}, {0, 0.0722}}) {
            // Each channel is converted from sRGB to linear light before weighting. White sums to
            // 1 and black to 0, so their ratio is 1.05 / 0.05 = 21; taking the larger over the
            // smaller makes the argument order irrelevant.
            const double channel = double((colour >> shift) & 0xff) / 255;
            sum += weight * (channel <= 0.04045 ? channel / 12.92
                                                : std::pow((channel + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double first = luminance(a), second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The dark theme fills buttons, drop-downs and menu bars with opaque greys whose channels are
// equal, and a ticked box with its blue #3584e4. The application's fills are white washes over
// navy, never neutral, and its accent is another blue.
bool toolkitFill(std::uint32_t fill) {
    const int red = int((fill >> 16) & 0xff), green = int((fill >> 8) & 0xff),
              blue = int(fill & 0xff);
    // #3a3a3a has no spread and a red of 58, so it is grey here. The navy #10305a spreads over 74
    // steps and is not. The range of 30 to 110 keeps near-black and near-white out.
    const bool grey =
        std::max({red, green, blue}) - std::min({red, green, blue}) <= 2 && red >= 30 && red <= 110;
    const bool tickBlue =
        std::abs(red - 0x35) <= 6 && std::abs(green - 0x84) <= 6 && std::abs(blue - 0xe4) <= 6;
    return grey || tickBlue;
}

GtkWindow* shownFilePanel() {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
        // The list hands out a reference, which is dropped at once because GTK itself keeps a
        // toplevel alive until it is destroyed. The returned pointer is therefore borrowed, and
        // the caller must not unref it.
        g_object_unref(window);
        if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_visible(GTK_WIDGET(window))) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace quelvo::view_test
