/*
 * Lets tests search a live GTK widget tree, trigger its shortcuts and draw it to a PNG. Searches
 * and text listings share one recursive walk along child and sibling links, so results follow tree
 * order with the root first. Taking a picture drains the main loop beforehand, while the other
 * helpers read the tree as it stands. GTK objects that arrive with a reference are released by
 * hand.
 */
#include "ViewProbe.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

namespace quelvo::shell_test {

namespace {

// Visits a widget before its children and cannot be stopped early, so a visitor that wants one
// result has to ignore later calls itself.
void walk(Gtk::Widget& root, const std::function<void(Gtk::Widget&)>& visit) {
    visit(root);
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        walk(*child, visit);
    }
}

}  // namespace

void drainEvents() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

Gtk::Widget* find(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& widget) {
        if (found) return;
        auto* button = dynamic_cast<Gtk::Button*>(&widget);
        // GTK returns null when the label matches, otherwise a newly allocated description of the
        // difference that must be freed; g_free accepts the null of a match.
        char* mismatch = gtk_test_accessible_check_property(
            GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str());
        if (!mismatch || (button && button->get_label().raw() == name)) found = &widget;
        g_free(mismatch);
    });
    return found;
}

Gtk::Button& button(Gtk::Widget& root, const std::string& name) {
    // Only the first match is cast, so a name that first belongs to another kind of widget throws
    // as well.
    auto* found = dynamic_cast<Gtk::Button*>(find(root, name));
    if (!found) throw std::runtime_error("no button " + name);
    return *found;
}

std::vector<std::string> texts(Gtk::Widget& root) {
    std::vector<std::string> shown;
    walk(root, [&](Gtk::Widget& widget) {
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        // Only the direct parent is tested: a label in a box inside a button is still listed, and
        // so is a hidden label.
        if (label && !dynamic_cast<Gtk::Button*>(label->get_parent())) {
            shown.push_back(label->get_text());
        }
    });
    return shown;
}

void saveScreenshot(Gtk::Window& window, const std::string& name) {
    const std::filesystem::path folder = QUELVO_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    drainEvents();
    GdkPaintable* paintable = gtk_widget_paintable_new(GTK_WIDGET(window.gobj()));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, window.get_width(), window.get_height());
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window.gobj()));
    ASSERT_TRUE(node && renderer);
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    EXPECT_TRUE(gdk_texture_save_to_png(texture, (folder / (name + ".png")).c_str()));
    g_object_unref(texture);
    gsk_render_node_unref(node);
    g_object_unref(paintable);
}

bool pressKey(Gtk::Window& window, guint keyval) {
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(window.gobj()));
    bool handled = false;
    for (guint c = 0; c < g_list_model_get_n_items(controllers) && !handled; ++c) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, c));
        if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
            auto* shortcuts = G_LIST_MODEL(controller);
            for (guint i = 0; i < g_list_model_get_n_items(shortcuts) && !handled; ++i) {
                auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, i));
                GtkShortcutTrigger* trigger = gtk_shortcut_get_trigger(shortcut);
                GtkShortcutTrigger* key = gtk_keyval_trigger_new(keyval, GdkModifierType(0));
                // The comparison is with the bare key, so a shortcut for the same key with Control
                // held does not match.
                if (gtk_shortcut_trigger_equal(trigger, key)) {
                    handled = gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut),
                                                           GTK_SHORTCUT_ACTION_EXCLUSIVE,
                                                           GTK_WIDGET(window.gobj()), nullptr);
                }
                g_object_unref(key);
                g_object_unref(shortcut);
            }
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return handled;
}

}  // namespace quelvo::shell_test
