#include "WindowDoubles.hpp"

#include "window/WindowTheme.hpp"

namespace quelvo::window_test {

void startGtk() {
    // A function-local static is initialised once, so later calls do nothing.
    static const bool started = [] {
        view_test::startGtk();
        WindowTheme::apply();
        return true;
    }();
    (void)started;
}

FakeFeeds::FakeFeeds() : pool_(1280, 720, 16) {}

ProgramFeeds FakeFeeds::feeds() {
    return {program,
            cameras,
            [this](CameraSlot slot) { cuts.push_back(slot); },
            [this] { replayCalls.push_back("playReplay"); },
            [this] { replayCalls.push_back("returnToLive"); },
            [this] { replayCalls.push_back("resetReplay"); }};
}

std::uint32_t FakeFeeds::barColumn(std::uint64_t index, std::int32_t width) {
    // The width must be above 64, or the divisor is zero or wraps. At width 1280 the bar moves
    // within 1216 columns: frame 75 starts at 1200, and frame 76 is back at 0.
    return std::uint32_t(index * 16 % std::uint64_t(width - 64));
}

FrameRef FakeFeeds::pattern(std::int32_t width, std::int32_t height) {
    std::shared_ptr<ProgramFrame> frame = pool_.make(width, height);
    // One counter serves the program and the cameras, so a camera frame also moves the bar of the
    // next program frame.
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
    const auto& ground = WindowTheme::background;
    return view_test::screenshot(widget, name, {ground.red, ground.green, ground.blue});
}

bool settleWith(ManualExecutor& main, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (true) {
        main.runUntilIdle();
        // Handles the pending GTK events without blocking.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        // Checked before the deadline, so a condition that comes true in the last pass still
        // counts, and the work runs at least once even with zero seconds.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        main.waitForWork(std::chrono::milliseconds(10));
    }
}

bool dropFiles(Gtk::DropTarget& target, const std::vector<std::string>& uris) {
    std::vector<GFile*> files;
    for (const auto& uri : uris) files.push_back(g_file_new_for_uri(uri.c_str()));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    // The value takes over the list, and g_value_unset frees it. The list holds its own references
    // to the files, so those made above are still released at the end.
    g_value_take_boxed(&value, gdk_file_list_new_from_array(files.data(), files.size()));
    gboolean accepted = false;
    g_signal_emit_by_name(target.gobj(), "drop", &value, 10.0, 10.0, &accepted);
    g_value_unset(&value);
    for (GFile* file : files) g_object_unref(file);
    return accepted;
}

std::vector<std::string> menuTitles(Gtk::DropDown& menu) {
    std::vector<std::string> shown;
    auto model = menu.get_model();
    for (guint i = 0; i < model->get_n_items(); ++i) {
        shown.push_back(
            std::dynamic_pointer_cast<Gtk::StringObject>(model->get_object(i))->get_string());
    }
    return shown;
}

}  // namespace quelvo::window_test
