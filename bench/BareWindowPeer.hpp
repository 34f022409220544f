#pragma once

#include <gtkmm.h>

#include <string>

#include "FramePublisher.hpp"
#include "engine/ProgramFrameStore.hpp"
#include "views/components/TimingLog.hpp"

namespace quelvo::bench {

// The peer of the application's window in the window benchmarks, run in a process of its own
// with the same timing log: a bare gtkmm window of the application's size that, with a
// `monitor` size, shows a moving 1280x720 picture at 30 Hz in a box of that size the way GTK
// would by itself (a texture over each frame, scaled by GTK), and without one only opens and
// draws once.
class BareWindowPeer {
  public:
    // `monitor` is "WIDTHxHEIGHT" in pixels, or empty.
    static int run(const std::string& monitor) {
        TimingLog::mark("main");
        TimingLog::watchMainLoop();
        auto application = Gtk::Application::create("invalid.zorvanta.QuelvoBenchPeer",
                                                    Gio::Application::Flags::NON_UNIQUE);
        BareWindowPeer peer;
        application->signal_activate().connect([&] { peer.open(*application, monitor); });
        return application->run();
    }

  private:
    void open(Gtk::Application& application, const std::string& monitor) {
        window_.set_default_size(1240, 920);
        application.add_window(window_);
        window_.set_child(box_);
        const auto cross = monitor.find('x');
        if (cross == std::string::npos) {
            window_.signal_map().connect([this, &application] {
                TimingLog::firstFrameAfterPaint(window_);
                // The first tick comes before the first paint, the second after it.
                window_.add_tick_callback([&application, ticks = 0](const auto&) mutable {
                    if (++ticks < 2) return true;
                    application.quit();
                    return false;
                });
            });
        } else {
            // A picture asks for its texture's size; the frame holds it to the monitor's.
            frame_.set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::EXTERNAL);
            frame_.set_size_request(std::stoi(monitor.substr(0, cross)),
                                    std::stoi(monitor.substr(cross + 1)));
            frame_.set_halign(Gtk::Align::START);
            frame_.set_valign(Gtk::Align::START);
            picture_.set_can_shrink(true);
            frame_.set_child(picture_);
            box_.append(frame_);
            picture_.add_tick_callback([this](const auto&) { return showNewest(); });
            publisher_.start();
        }
        window_.present();
    }

    bool showNewest() {
        FrameRef latest = store_.latest();
        if (!latest || latest == shown_) return true;
        shown_ = latest;
        const auto bytes = latest->bytes();
        GBytes* shared = g_bytes_new_with_free_func(
            bytes.data(), bytes.size(),
            [](gpointer frame) { delete static_cast<FrameRef*>(frame); }, new FrameRef(latest));
        picture_.set_paintable(Gdk::MemoryTexture::create(
            latest->width(), latest->height(), Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED,
            Glib::wrap(shared), latest->bytesPerRow()));
        TimingLog::firstFrameAfterPaint(picture_);
        return true;
    }

    Gtk::Window window_;
    Gtk::Box box_{Gtk::Orientation::VERTICAL};
    Gtk::ScrolledWindow frame_;
    Gtk::Picture picture_;
    ProgramFrameStore store_;
    FrameRef shown_;
    FramePublisher publisher_{{&store_}};
};

}  // namespace quelvo::bench
