#include "WindowDoubles.hpp"

#include <gtkmm/init.h>

#include <chrono>
#include <filesystem>

#include "style/QuelvoTheme.hpp"
#include "window/WindowTheme.hpp"

namespace quelvo::window_test {

void startGtk() {
    static const bool started = [] {
        gtk_init();
        Gtk::init_gtkmm_internals();
        QuelvoTheme::apply();
        WindowTheme::apply();
        return true;
    }();
    (void)started;
}

bool iterateUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, true);
    }
    return true;
}

FakeFeeds::FakeFeeds() : pool_(1280, 720, 16) {}

ProgramFeeds FakeFeeds::feeds() {
    return {program, cameras, [this](CameraSlot slot) { cuts.push_back(slot); }};
}

std::uint32_t FakeFeeds::barColumn(std::uint64_t index, std::int32_t width) {
    return std::uint32_t(index * 16 % std::uint64_t(width - 64));
}

FrameRef FakeFeeds::pattern(std::int32_t width, std::int32_t height) {
    std::shared_ptr<ProgramFrame> frame = pool_.make(width, height);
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
    iterateUntil([&] { return widget.get_width() > 0 && widget.get_height() > 0; });
    // What was queued is drawn first, and the layout that follows an allocation (the pictures'
    // heights) one frame later: the picture is that of the second painted frame.
    auto clock = widget.get_frame_clock();
    for (int frame = 0; frame < 2; ++frame) {
        bool painted = false;
        auto paint = clock->signal_paint().connect([&] { painted = true; });
        widget.queue_draw();
        iterateUntil([&] { return painted; }, 5);
        paint.disconnect();
    }
    auto paintable = Gtk::WidgetPaintable::create(widget);
    auto snapshot = Gtk::Snapshot::create();
    const int width = paintable->get_intrinsic_width(), height = paintable->get_intrinsic_height();
    paintable->snapshot(snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot->gobj_copy());
    auto image = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, width, height);
    auto context = Cairo::Context::create(image);
    // On the window's own background, as the widget is seen.
    context->set_source_rgb(WindowTheme::background.red, WindowTheme::background.green,
                            WindowTheme::background.blue);
    context->paint();
    if (node) {
        gsk_render_node_draw(node, context->cobj());
        gsk_render_node_unref(node);
    }
    image->flush();
    const std::filesystem::path folder = QUELVO_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    image->write_to_png((folder / (name + ".png")).string());
    return image;
}

std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        image->get_data() + std::ptrdiff_t(y) * image->get_stride());
    return row[x] & 0xffffffu;
}

bool sameColour(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int difference = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (difference > 1 || difference < -1) return false;
    }
    return true;
}

void click(Gtk::Widget& button) {
    if (button.is_sensitive()) g_signal_emit_by_name(button.gobj(), "clicked");
}

std::string accessibleMismatch(Gtk::Widget& widget, Gtk::Accessible::Property property,
                               const std::string& text) {
    char* error = gtk_test_accessible_check_property(
        GTK_ACCESSIBLE(widget.gobj()), static_cast<GtkAccessibleProperty>(property), text.c_str());
    if (!error) return "";
    std::string message = error;
    g_free(error);
    return message;
}

Gtk::Widget* findByLabel(Gtk::Widget& root, const std::string& label) {
    if (accessibleMismatch(root, Gtk::Accessible::Property::LABEL, label).empty()) return &root;
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        if (Gtk::Widget* found = findByLabel(*child, label)) return found;
    }
    return nullptr;
}

}  // namespace quelvo::window_test
