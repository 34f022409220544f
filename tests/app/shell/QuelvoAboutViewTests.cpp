/*
 * Opens the about window on a display and checks its texts, links, icon and keys. The fixture's
 * show builds the view from Info.json values, an optional resource folder and a recorder of opened
 * addresses, and waits until the window has a size. Tests then read labels, emit button signals or
 * run keyboard shortcuts through the helpers above the fixture. Anything that alters the folder
 * must happen before show, which hands it to the view.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <filesystem>
#include <functional>

#include "../model/ModelDoubles.hpp"
#include "peers/TemporaryFolder.hpp"
#include "shell/QuelvoAboutView.hpp"
#include "shell/QuelvoTheme.hpp"

namespace quelvo::shell_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs what is pending and returns at once when nothing is left. It never blocks, so it cannot
// wait for something that has yet to arrive.
void drainEvents() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Visits a parent before its children and siblings in order, which is what makes the results of
// texts run from top to bottom. The next sibling is read after the visit, so a visitor must not
// remove widgets.
void walk(Gtk::Widget& root, const std::function<void(Gtk::Widget&)>& visit) {
    visit(root);
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        walk(*child, visit);
    }
}

// The widget whose accessible name, or button label, is `name`.
Gtk::Widget* find(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    walk(root, [&](Gtk::Widget& widget) {
        // The walk has no early stop, so this keeps the first match and skips the work for the
        // widgets after it.
        if (found) return;
        auto* button = dynamic_cast<Gtk::Button*>(&widget);
        // Gives null when the accessible label equals the name, and otherwise a newly allocated
        // description that has to be freed; g_free accepts the null too.
        char* mismatch = gtk_test_accessible_check_property(
            GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str());
        if (!mismatch || (button && button->get_label().raw() == name)) found = &widget;
        g_free(mismatch);
    });
    return found;
}

// Throws when nothing matches, or when the match is not a button, so a renamed button fails with
// its name in the message instead of through a null pointer.
Gtk::Button& button(Gtk::Widget& root, const std::string& name) {
    auto* found = dynamic_cast<Gtk::Button*>(find(root, name));
    if (!found) throw std::runtime_error("no button " + name);
    return *found;
}

// The texts of every label, top to bottom.
std::vector<std::string> texts(Gtk::Widget& root) {
    std::vector<std::string> shown;
    walk(root, [&](Gtk::Widget& widget) {
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        // Leaves out a label directly inside a button, so captions such as "Done" do not mix with
        // the window's own lines.
        if (label && !dynamic_cast<Gtk::Button*>(label->get_parent())) {
            shown.push_back(label->get_text());
        }
    });
    return shown;
}

void saveScreenshot(Gtk::Window& window, const std::string& name) {
    const fs::path folder = QUELVO_SCREENSHOTS_DIR;
    fs::create_directories(folder);
    drainEvents();
    // Draws the window into a render node and lets the window's own renderer turn that into a
    // picture. The window must already be shown, since an unrealized one has no renderer and a
    // size of zero draws nothing.
    GdkPaintable* paintable = gtk_widget_paintable_new(GTK_WIDGET(window.gobj()));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, window.get_width(), window.get_height());
    // Frees the snapshot as it hands over the node, so the snapshot is not released again below.
    // The renderer belongs to the window and is not released either.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window.gobj()));
    ASSERT_TRUE(node && renderer);
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    EXPECT_TRUE(gdk_texture_save_to_png(texture, (folder / (name + ".png")).c_str()));
    g_object_unref(texture);
    gsk_render_node_unref(node);
    g_object_unref(paintable);
}

class QuelvoAboutViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No Gtk::Application runs here, so GTK and the gtkmm wrappers are started by hand, before
        // the theme is applied or a widget is made.
        gtk_init();
        Gtk::init_gtkmm_internals();
        QuelvoTheme::apply();
    }

    QuelvoAboutViewTest() {
        // The temporary folder gets the icon and nothing else, so a test can delete it without
        // touching the source folder.
        fs::create_directories(resources.path() / "icons");
        fs::copy_file(
            fs::path(QUELVO_SOURCE_DIR) / "share/zorvanta-quelvo/icons/zorvanta-quelvo.png",
            resources.path() / "icons" / "zorvanta-quelvo.png");
    }

    // The window as the application shows it, drawn once.
    QuelvoAboutView& show(const json& info) {
        const InfoDictionary dictionary(info);
        view = std::make_unique<QuelvoAboutView>(QuelvoDistribution(dictionary),
                                                 QuelvoAboutView::Build{dictionary, folder}, urls);
        view->present();
        // Each turn blocks until the loop has something to do, and the count keeps a window that
        // never appears from looping for ever. A width above zero means that layout has taken
        // place.
        for (int turn = 0; turn < 200 && !(view->get_mapped() && view->get_width() > 0); ++turn) {
            g_main_context_iteration(nullptr, TRUE);
        }
        drainEvents();
        return *view;
    }

    peers::TemporaryFolder resources;
    // Starts from the path of the folder declared just above, so these two must keep their order.
    // The view comes last and is therefore destroyed before the recorder it was given.
    std::optional<fs::path> folder = resources.path();
    model_test::OpenedUrls urls;
    std::unique_ptr<QuelvoAboutView> view;
};

const json pilotBuild = {{"CFBundleShortVersionString", "1.4.0"},
                         {"CFBundleVersion", "43"},
                         {"QuelvoReleaseChannel", "private-next-pilot"},
                         {"QuelvoWebsiteURL", "https://www.zorvanta.invalid"}};

TEST_F(QuelvoAboutViewTest, ShowsTheBuildItsChannelAndTheLinesInOrder) {
    QuelvoAboutView& about = show(pilotBuild);
    EXPECT_NE(find(about, "Zorvanta Quelvo icon"), nullptr);
    EXPECT_EQ(texts(about),
              (std::vector<std::string>{
                  "Zorvanta Quelvo", "Version 1.4.0 \u00b7 Build 43", "Release candidate",
                  "The current Quelvo release candidate. Install updates from Check for Updates "
                  "after stopping the program and saving recordings.",
                  "Your team. Your moments."}));
    saveScreenshot(about, "QuelvoAboutView");
}

TEST_F(QuelvoAboutViewTest, MissingVersionKeysAndAnUnknownChannelShowTheirStandIns) {
    // The build number is a number here and not text, so it counts as missing and shows a dash,
    // where "43" in quotes would show Build 43. The absent version shows as "Preview".
    QuelvoAboutView& about = show({{"CFBundleVersion", 43}, {"QuelvoReleaseChannel", "nightly"}});
    EXPECT_EQ(texts(about),
              (std::vector<std::string>{"Zorvanta Quelvo", "Version Preview \u00b7 Build \u2014",
                                        "Public beta",
                                        "The published Quelvo beta. Check the download page "
                                        "for the current release and supported Macs.",
                                        "Your team. Your moments."}));
    // Without the maker's web site the links have nothing to open.
    for (const char* link : {"Privacy", "Terms", "Help"}) {
        EXPECT_FALSE(button(about, link).is_sensitive()) << link;
    }
}

TEST_F(QuelvoAboutViewTest, TheLinksOpenTheMakersPagesAndTheAcknowledgementsTheLicences) {
    QuelvoAboutView& about = show(pilotBuild);
    for (const char* link : {"Privacy", "Terms", "Help", "Open-source acknowledgements"}) {
        // Handlers run inside the emit call, so the recorder is complete when the loop ends, in
        // the order of the clicks.
        g_signal_emit_by_name(button(about, link).gobj(), "clicked");
    }
    EXPECT_EQ(urls.opened,
              (std::vector<std::string>{"https://www.zorvanta.invalid/legal/privacy",
                                        "https://www.zorvanta.invalid/legal/terms",
                                        "https://www.zorvanta.invalid/legal/contact"}));
    // The fixture never creates this folder, so the view is expected to pass the path on without
    // looking for it.
    EXPECT_EQ(urls.openedFolders, (std::vector<fs::path>{resources.path() / "Licenses"}));
}

TEST_F(QuelvoAboutViewTest, WithoutAResourceFolderThereIsNoIconAndNoFolderToOpen) {
    // Must come before show, which copies the empty value into the view's build data. The click
    // below then has to do nothing rather than fail.
    folder.reset();
    QuelvoAboutView& about = show(pilotBuild);
    EXPECT_EQ(find(about, "Zorvanta Quelvo icon"), nullptr);
    EXPECT_EQ(texts(about).front(), "Zorvanta Quelvo");
    g_signal_emit_by_name(button(about, "Open-source acknowledgements").gobj(), "clicked");
    EXPECT_TRUE(urls.openedFolders.empty());
}

TEST_F(QuelvoAboutViewTest, AMissingIconFileLeavesTheRestInPlace) {
    fs::remove(resources.path() / "icons" / "zorvanta-quelvo.png");
    QuelvoAboutView& about = show(pilotBuild);
    EXPECT_EQ(find(about, "Zorvanta Quelvo icon"), nullptr);
    // The five are the name, the version line, the channel, its sentence and the closing line, the
    // same ones as with the icon.
    EXPECT_EQ(texts(about).size(), 5u);
}

// What the window's own shortcuts do with a press of `keyval`: the action bound to it runs.
bool pressKey(Gtk::Window& window, guint keyval) {
    // Looks up the shortcut directly instead of sending a key event, so it does not depend on
    // keyboard focus. The result is true when a matching action ran and reported success. The list
    // and the items taken from it are new references, which is why each is released.
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(window.gobj()));
    bool handled = false;
    for (guint c = 0; c < g_list_model_get_n_items(controllers) && !handled; ++c) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, c));
        // A window has other kinds of controllers as well; a shortcut controller is itself a list
        // of its shortcuts, which the inner loop goes through.
        if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
            auto* shortcuts = G_LIST_MODEL(controller);
            for (guint i = 0; i < g_list_model_get_n_items(shortcuts) && !handled; ++i) {
                auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, i));
                GtkShortcutTrigger* trigger = gtk_shortcut_get_trigger(shortcut);
                GtkShortcutTrigger* key = gtk_keyval_trigger_new(keyval, GdkModifierType(0));
                // The trigger is built without modifiers, and equality is strict, so a shortcut
                // such as Control with the same key does not match.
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

TEST_F(QuelvoAboutViewTest, EscapeClosesItLikeDone) {
    QuelvoAboutView& about = show(pilotBuild);
    // Return only activates the window's default, which closes nothing.
    pressKey(about, GDK_KEY_Return);
    drainEvents();
    // An assertion that ends the test, because a window already closed by Return would make the
    // Escape check below meaningless.
    ASSERT_TRUE(about.get_visible());
    EXPECT_TRUE(pressKey(about, GDK_KEY_Escape));
    drainEvents();
    EXPECT_FALSE(about.get_visible());

    // Needs a second window, as the first is closed. From here on the reference named about must
    // not be used, since show has replaced its view.
    QuelvoAboutView& again = show(pilotBuild);
    g_signal_emit_by_name(button(again, "Done").gobj(), "clicked");
    drainEvents();
    EXPECT_FALSE(again.get_visible());
}

}  // namespace
}  // namespace quelvo::shell_test
