#pragma once

#include <gtkmm.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "engine/ProgramFrameStore.hpp"
#include "engine/QuelvoEngine.hpp"
#include "media/FramePool.hpp"
#include "model/presentation/ProgramFeeds.hpp"
#include "peers/AbsentParts.hpp"
#include "platform/ManualExecutor.hpp"
#include "views/components/ViewBinding.hpp"
#include "views/replays/ReplayPlayerView.hpp"
#include "views/workspace/BroadcastWindowActions.hpp"

namespace quelvo::window_test {

// GTK and the application's stylesheet, once per test program.
using view_test::startGtk;

// The engine's part the monitors read: frame stores the test fills with a moving pattern (a
// white bar that moves 16 pixels a frame over a dark blue ground), and the cuts the tiles and
// the replay calls the replay panel make.
class FakeFeeds {
  public:
    FakeFeeds();

    ProgramFeeds feeds();
    // Publishes the next pattern frame of the given size into the program store.
    void publishProgram(std::int32_t width = 1280, std::int32_t height = 720);
    void publishCamera(CameraSlot slot);
    // The store's frame is the `index`th of the pattern.
    static std::uint32_t barColumn(std::uint64_t index, std::int32_t width);

    ProgramFrameStore program;
    std::array<ProgramFrameStore, 3> cameras;
    std::vector<CameraSlot> cuts;
    // "playReplay", "returnToLive" and "resetReplay", in the order made.
    std::vector<std::string> replayCalls;

  private:
    FrameRef pattern(std::int32_t width, std::int32_t height);

    FramePool pool_;
    std::uint64_t published_ = 0;
};

// The replay preview's player as the application hands it down: the subsystem's own, timed by
// the system's monotonic clock.
ReplayPlayerView::Playback replayPlayback();

// The whole engine on the test slate and tone, with no capture devices and publishing nowhere,
// with the real replay buffer, player and importer: the engine a model runs over, and the feeds
// its views read.
class SlateEngine {
  public:
    SlateEngine();

    ProgramFeeds feeds();

    peers::NoDevices<VideoCaptureDevice> video;
    peers::NoDevices<AudioCaptureDevice> audio;
    peers::NoLocalCameras localCameras;
    std::shared_ptr<peers::NoImports> clips = std::make_shared<peers::NoImports>();
    std::shared_ptr<QuelvoEngine> control;
};

// The main window's broadcast actions on a test's own window, so that the controls inside it
// which name them reach them as they do in the application.
class TestWindowActions {
  public:
    TestWindowActions(Gtk::Widget& window, BroadcastActions& actions)
        : installed_(*group_, actions) {
        window.insert_action_group("win", group_);
    }

    const Gio::ActionGroup& group() const { return *group_; }

  private:
    Glib::RefPtr<Gio::SimpleActionGroup> group_ = Gio::SimpleActionGroup::create();
    BroadcastWindowActions installed_;
};

// A binding over `value` that writes down each write, as `describe` gives it, in `events`.
template <typename T, typename Describe>
ViewBinding<T> recordingBinding(T& value, std::vector<std::string>& events, Describe describe) {
    return {[&value] { return value; },
            [&value, &events, describe](T written) {
                events.push_back(describe(written));
                value = written;
            }};
}

// Every readable property of every widget in a tree, as GLib prints it, kept from one
// notification to the next, so that a notification carrying the value already held shows.
// Goes before the widgets it listens to.
class PropertyWatch {
  public:
    ~PropertyWatch();
    PropertyWatch() = default;
    PropertyWatch(const PropertyWatch&) = delete;
    PropertyWatch& operator=(const PropertyWatch&) = delete;

    void watch(Gtk::Widget& root);
    long notifications() const { return notifications_; }
    // Per widget (its type and style classes) and property, the notifications that carried the
    // value the property already held.
    const std::map<std::string, long>& unchanged() const { return unchanged_; }
    // Every notification, as widget and property.
    const std::vector<std::string>& notified() const { return notified_; }

  private:
    static void onNotify(GObject* object, GParamSpec* spec, gpointer self);
    static void onGone(gpointer self, GObject* gone);
    void record(GObject* object, GParamSpec* spec);
    void watchTree(GtkWidget* widget);
    void watchProperties(GObject* object);

    std::vector<std::pair<GObject*, gulong>> handlers_;
    std::map<std::pair<GObject*, std::string>, std::string> values_;
    long notifications_ = 0;
    std::map<std::string, long> unchanged_;
    std::vector<std::string> notified_;
};

// Runs the GTK loop and the model's executor `main` until `done` holds, at most `seconds` of real
// time; in between it waits for the executor's next work, so neither loop starves the other.
bool settleWith(ManualExecutor& main, const std::function<bool()>& done, double seconds = 20);

// Emits the drop target's "drop" of these addresses as one file list, as GTK does at the end of
// a drag; whether the target took it.
bool dropFiles(Gtk::DropTarget& target, const std::vector<std::string>& uris);

// The widget as it is drawn now, on the window's background: see view_test::screenshot.
Cairo::RefPtr<Cairo::ImageSurface> screenshot(Gtk::Widget& widget, const std::string& name);

using view_test::accessibleMismatch;
using view_test::boundsIn;
using view_test::button;
using view_test::ButtonLabels;
using view_test::click;
using view_test::find;
using view_test::iterateUntil;
using view_test::pixelAt;
using view_test::sameColour;
using view_test::shownTexts;
using view_test::shows;

// The entries of a menu, in order.
std::vector<std::string> menuTitles(Gtk::DropDown& menu);
// The action each item of a menu names, submenus and sections included, by the item's title.
std::map<std::string, std::string> menuActions(const Glib::RefPtr<Gio::MenuModel>& menu);

}  // namespace quelvo::window_test
