/*
 * Drives real widgets for the storage view tests: it starts GTK, finds controls, activates them
 * and reads or draws what they show. The searches share a walk whose visitor decides whether to
 * descend, which serves both to stop after a match and to leave out hidden branches. Clicks and
 * key presses drain the main loop before returning, so callers see the effects of what became
 * ready.
 */
#include "ViewHarness.hpp"

#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <filesystem>
#include <functional>
#include <mutex>

#include "style/QuelvoTheme.hpp"

namespace quelvo::storage_test::view {

namespace {

// A false from the visitor skips that widget's children but not its siblings, so a visitor that is
// finished must keep returning false.
void walk(Gtk::Widget& root, const std::function<bool(Gtk::Widget&)>& visit) {
    if (!visit(root)) return;
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        walk(*child, visit);
    }
}

// Tries the accessible label first and then the button's own text. A null result means a match and
// leaves nothing to free.
bool labelled(Gtk::Widget& widget, const std::string& name) {
    char* mismatch = gtk_test_accessible_check_property(
        GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str());
    if (!mismatch) return true;
    g_free(mismatch);
    auto* button = dynamic_cast<Gtk::Button*>(&widget);
    return button && button->get_label().raw() == name;
}

}  // namespace

void startGtk() {
    static std::once_flag started;
    // The order matters: the theme needs the display that gtk_init opens and the gtkmm wrappers
    // set up after it. Later calls do nothing, so any test may call this first.
    std::call_once(started, [] {
        gtk_init();
        Gtk::init_gtkmm_internals();
        QuelvoTheme::apply();
    });
}

void drainEvents() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

Gtk::Widget* find(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& widget) {
        if (!found && labelled(widget, name)) found = &widget;
        return !found;
    });
    return found;
}

void press(Gtk::Button& button) {
    // Emitting the signal directly would reach the handlers of a disabled button too, so
    // sensitivity is checked here.
    if (button.is_sensitive()) g_signal_emit_by_name(button.gobj(), "clicked");
    drainEvents();
}

bool pressKey(Gtk::Widget& widget, const std::string& accelerator) {
    GListModel* controllers = gtk_widget_observe_controllers(widget.gobj());
    bool ran = false;
    for (guint c = 0; !ran && c < g_list_model_get_n_items(controllers); ++c) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, c));
        if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
            auto* shortcuts = G_LIST_MODEL(controller);
            for (guint s = 0; !ran && s < g_list_model_get_n_items(shortcuts); ++s) {
                auto* shortcut = GTK_SHORTCUT(g_list_model_get_item(shortcuts, s));
                char* trigger = gtk_shortcut_trigger_to_string(gtk_shortcut_get_trigger(shortcut));
                // The match is on the trigger's whole printed form, so a shortcut with modifiers
                // is not found by its key alone.
                if (accelerator == trigger) {
                    // The result is the action's own: if it reports false, the search goes on to
                    // later shortcuts.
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

std::vector<std::string> shownTexts(Gtk::Widget& root) {
    std::vector<std::string> texts;
    walk(root, [&](Gtk::Widget& widget) {
        // The flag is the widget's own, so a label under a hidden parent still reads as visible;
        // skipping the branch is what leaves it out.
        if (!widget.get_visible()) return false;
        if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.push_back(label->get_text());
        return true;
    });
    return texts;
}

bool shows(Gtk::Widget& root, const std::string& text, const char* cssClass) {
    bool found = false;
    walk(root, [&](Gtk::Widget& widget) {
        if (!widget.get_visible()) return false;
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        // A label with the right text but without the class does not end the search, as another
        // one may have both.
        if (label && label->get_text().raw() == text &&
            (!cssClass || label->has_css_class(cssClass))) {
            found = true;
        }
        return !found;
    });
    return found;
}

void saveScreenshot(Gtk::Widget& widget, const std::string& name) {
    const std::filesystem::path folder = QUELVO_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    // Laid out once the frame clock has ticked twice since the last change.
    int frames = 0;
    // The first tick returns true (1 < 2) and keeps the callback, the second returns false (2 < 2)
    // and removes it. The wait ends only then, so the callback never outlives the counter it
    // refers to. The widget must be in a window that is being drawn, or no ticks arrive.
    widget.add_tick_callback(
        [&frames](const Glib::RefPtr<Gdk::FrameClock>&) { return ++frames < 2; });
    while (frames < 2) g_main_context_iteration(nullptr, TRUE);
    GdkPaintable* paintable = gtk_widget_paintable_new(widget.gobj());
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, widget.get_width(), widget.get_height());
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget.gobj()));
    // Without drawn content or a renderer no picture is written, and the test goes on.
    if (node && renderer) {
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
        gdk_texture_save_to_png(texture, (folder / (name + ".png")).c_str());
        g_object_unref(texture);
    }
    if (node) gsk_render_node_unref(node);
    g_object_unref(paintable);
}

}  // namespace quelvo::storage_test::view
