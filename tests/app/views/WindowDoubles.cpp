#include "WindowDoubles.hpp"

#include <string_view>

#include "engine/EngineAssembly.hpp"
#include "replays/ReplayBuffer.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/ReplayPlayer.hpp"

namespace quelvo::window_test {

ReplayPlayerView::Playback replayPlayback() {
    // The static clock lives until the program ends, so the playback may be kept beyond this call.
    // The factory makes a new player at each call.
    static const SystemMonotonicClock clock;
    return {clock, [] { return std::make_shared<ReplayPlayer>(); }};
}

SlateEngine::SlateEngine() {
    // The parts are given by position, so their order must follow EngineAssembly. Replay buffer,
    // player and importer are the application's classes, while the last factory yields a null
    // highlight playback.
    EngineAssembly parts{CapturePlatform{video, audio, localCameras},
                         std::make_shared<peers::IdlePublisher>(),
                         std::make_unique<ReplayBuffer>(),
                         [] { return std::make_shared<ReplayPlayer>(); },
                         std::make_shared<ReplayImporter>(),
                         [](std::weak_ptr<Executor>) { return std::make_unique<peers::NoClips>(); },
                         clips,
                         [] { return std::shared_ptr<HighlightPlayback>(); }};
    control = EngineAssembly::make(std::move(parts));
}

ProgramFeeds SlateEngine::feeds() {
    // The callbacks capture the engine itself by reference, not the pointer that owns it, so they
    // are valid only while control keeps this engine alive.
    QuelvoEngine& engine = *control;
    return {engine.frames(),
            engine.cameraPreviews(),
            [&engine](CameraSlot slot) { engine.cutCamera(slot); },
            [&engine] { engine.playReplay(); },
            [&engine] { engine.returnToLive(); },
            [&engine] { engine.resetReplay(); }};
}

FakeFeeds::FakeFeeds() : pool_(1280, 720, 16) {}

ProgramFeeds FakeFeeds::feeds() {
    // Commands change nothing here; they are appended in call order for a test to compare.
    // Capturing this means the object must neither move nor die while the feeds are in use.
    return {program,
            cameras,
            [this](CameraSlot slot) { cuts.push_back(slot); },
            [this] { replayCalls.push_back("playReplay"); },
            [this] { replayCalls.push_back("returnToLive"); },
            [this] { replayCalls.push_back("resetReplay"); }};
}

std::uint32_t FakeFeeds::barColumn(std::uint64_t index, std::int32_t width) {
    // The bar moves 16 pixels a frame and wraps before it would leave the picture. At a width of
    // 1280, frame 75 starts it at 1200 and frame 76 at 1216 % 1216 = 0. The width must be greater
    // than 64, since 64 itself would divide by zero.
    return std::uint32_t(index * 16 % std::uint64_t(width - 64));
}

FrameRef FakeFeeds::pattern(std::int32_t width, std::int32_t height) {
    std::shared_ptr<ProgramFrame> frame = pool_.make(width, height);
    // Program and camera frames draw on the same counter, so two consecutive frames differ in
    // their bar even when they go to different feeds.
    const std::uint32_t bar = barColumn(published_++, width);
    for (std::int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
        for (std::int32_t x = 0; x < width; ++x) {
            const bool inBar = std::uint32_t(x) >= bar && std::uint32_t(x) < bar + 64;
            row[x] = inBar ? 0xffffffffu : 0xff10305au;
        }
    }
    return frame;
}

void FakeFeeds::publishProgram(std::int32_t width, std::int32_t height) {
    program.publish(pattern(width, height));
}

void FakeFeeds::publishCamera(CameraSlot slot) {
    cameras[CameraSlots::index(slot)].publish(pattern(1280, 720));
}

Cairo::RefPtr<Cairo::ImageSurface> screenshot(Gtk::Widget& widget, const std::string& name) {
    // The colour comes from the installed stylesheet, so startGtk must have run; the picture then
    // has the ground the application draws on.
    const Gdk::RGBA ground = view_test::themeColour("quelvo_background");
    return view_test::screenshot(widget, name,
                                 {ground.get_red(), ground.get_green(), ground.get_blue()});
}

bool settleWith(ManualExecutor& main, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (true) {
        // Work on the executor may queue GTK events, so it runs first and the events after it,
        // both before the condition is read. The deadline is tested last, so at least one full
        // round runs however short the limit.
        main.runUntilIdle();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The GTK events above are polled without blocking, so this is where the loop pauses;
        // events that fall due meanwhile are handled in the next round.
        main.waitForWork(std::chrono::milliseconds(10));
    }
}

bool dropFiles(Gtk::DropTarget& target, const std::vector<std::string>& uris) {
    std::vector<GFile*> files;
    for (const auto& uri : uris) files.push_back(g_file_new_for_uri(uri.c_str()));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    // The value takes over the new list and frees it when unset. The list holds references of its
    // own to the files, so those created above are still released at the end.
    g_value_take_boxed(&value, gdk_file_list_new_from_array(files.data(), files.size()));
    gboolean accepted = false;
    // The arguments pass through C varargs, so the position must be written as doubles; an int
    // here would be misread. accepted stays false when no handler takes the drop.
    g_signal_emit_by_name(target.gobj(), "drop", &value, 10.0, 10.0, &accepted);
    g_value_unset(&value);
    for (GFile* file : files) g_object_unref(file);
    return accepted;
}

namespace {

std::string contents(GObject* object, GParamSpec* spec) {
    GValue value = G_VALUE_INIT;
    g_value_init(&value, spec->value_type);
    g_object_get_property(object, spec->name, &value);
    // The text serves comparison only. An object property prints as its type and address, so
    // swapping the object counts as a change, while a change inside the same object does not.
    gchar* text = g_strdup_value_contents(&value);
    std::string result = text;
    g_free(text);
    g_value_unset(&value);
    return result;
}

// The widget's type and its style classes, which say which view it belongs to.
std::string describe(GObject* object) {
    std::string text = G_OBJECT_TYPE_NAME(object);
    char** classes = gtk_widget_get_css_classes(GTK_WIDGET(object));
    for (char** each = classes; *each; ++each) text += std::string(" .") + *each;
    g_strfreev(classes);
    return text;
}

// GTK's own parts inside its widgets are set by GTK, not by the views: a progress bar's trough
// and fill on each real change of their widget, a scrolled window's overlay scrollbars as they
// fade on GTK's own timer.
bool internal(GtkWidget* widget) {
    // This type has no public header and so no cast macro, which leaves its name as the way to
    // recognize it.
    if (std::string_view(G_OBJECT_TYPE_NAME(widget)) == "GtkGizmo") return true;
    GtkWidget* parent = gtk_widget_get_parent(widget);
    return GTK_IS_SCROLLBAR(widget) && parent && GTK_IS_SCROLLED_WINDOW(parent);
}

// A box laid out by a layout manager of ours has no box layout to read its box properties from.
bool readable(GtkWidget* widget) {
    return !GTK_IS_BOX(widget) || GTK_IS_BOX_LAYOUT(gtk_widget_get_layout_manager(widget));
}

}  // namespace

PropertyWatch::~PropertyWatch() {
    for (auto [object, handler] : handlers_) {
        // Both the weak reference and the handler carry this pointer, so both must go before the
        // watch does. onGone has already removed destroyed widgets, so each object left in the
        // list is still alive.
        g_object_weak_unref(object, &PropertyWatch::onGone, this);
        g_signal_handler_disconnect(object, handler);
    }
}

// A widget destroyed while watched takes its handler with it.
void PropertyWatch::onGone(gpointer self, GObject* gone) {
    auto& handlers = static_cast<PropertyWatch*>(self)->handlers_;
    // The object is being torn down, so only its address is compared and nothing is called on it.
    std::erase_if(handlers, [gone](const auto& each) { return each.first == gone; });
}

void PropertyWatch::watch(Gtk::Widget& root) {
    // Covers the tree as it stands now; widgets added later are not watched until watch is called
    // on them.
    watchTree(root.gobj());
}

void PropertyWatch::onNotify(GObject* object, GParamSpec* spec, gpointer self) {
    static_cast<PropertyWatch*>(self)->record(object, spec);
}

void PropertyWatch::record(GObject* object, GParamSpec* spec) {
    if (!(spec->flags & G_PARAM_READABLE)) return;
    ++notifications_;
    // A label with the class title gives "GtkLabel .title.label": type, classes, then the
    // property. Widgets alike in type and classes share one name and one count.
    const std::string where = describe(object) + "." + spec->name;
    notified_.push_back(where);
    std::string now = contents(object, spec);
    // A property seen for the first time has no earlier value, so it is never counted as
    // unchanged. One that held 0.5 and is notified again at 0.5 adds one to its count.
    auto [held, fresh] = values_.try_emplace({object, spec->name}, now);
    if (!fresh && held->second == now) ++unchanged_[where];
    held->second = std::move(now);
}

void PropertyWatch::watchTree(GtkWidget* widget) {
    if (internal(widget)) return;
    // A box that cannot be read is skipped itself, but its children are still visited; an internal
    // widget is left out with all below it.
    if (readable(widget)) watchProperties(G_OBJECT(widget));
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
        watchTree(child);
    }
}

void PropertyWatch::watchProperties(GObject* object) {
    guint count = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &count);
    for (guint i = 0; i < count; ++i) {
        if (specs[i]->flags & G_PARAM_READABLE) {
            // The values are stored before the handler is connected, so the first notification
            // already has something to compare with.
            values_[{object, specs[i]->name}] = contents(object, specs[i]);
        }
    }
    // Only the array belongs to the caller; the specs in it belong to the class and must not be
    // freed.
    g_free(specs);
    // Without a property name after "notify", the one handler hears the changes of all the
    // object's properties.
    handlers_.emplace_back(
        object, g_signal_connect(object, "notify", G_CALLBACK(&PropertyWatch::onNotify), this));
    g_object_weak_ref(object, &PropertyWatch::onGone, this);
}

std::vector<std::string> menuTitles(Gtk::DropDown& menu) {
    std::vector<std::string> shown;
    auto model = menu.get_model();
    for (guint i = 0; i < model->get_n_items(); ++i) {
        // Each item must be a Gtk::StringObject: the cast gives null for another type, and its
        // result is used unchecked.
        shown.push_back(
            std::dynamic_pointer_cast<Gtk::StringObject>(model->get_object(i))->get_string());
    }
    return shown;
}

std::map<std::string, std::string> menuActions(const Glib::RefPtr<Gio::MenuModel>& menu) {
    using Text = Glib::Variant<Glib::ustring>;
    std::map<std::string, std::string> named;
    for (int item = 0; item < menu->get_n_items(); ++item) {
        const auto label = menu->get_item_attribute(item, Gio::MenuModel::Attribute::LABEL,
                                                    Glib::VARIANT_TYPE_STRING);
        const auto action = menu->get_item_attribute(item, Gio::MenuModel::Attribute::ACTION,
                                                     Glib::VARIANT_TYPE_STRING);
        // Both are null when the attribute is absent, so an item that merely opens a submenu adds
        // no entry itself. On one level, a later item with the same label replaces the earlier
        // one.
        if (label && action) {
            named[Glib::VariantBase::cast_dynamic<Text>(label).get()] =
                Glib::VariantBase::cast_dynamic<Text>(action).get();
        }
        for (auto link : {Gio::MenuModel::Link::SUBMENU, Gio::MenuModel::Link::SECTION}) {
            // merge keeps an entry that is already there, so a label met before wins over the same
            // label in this inner menu.
            if (auto inner = menu->get_item_link(item, link)) named.merge(menuActions(inner));
        }
    }
    return named;
}

}  // namespace quelvo::window_test
