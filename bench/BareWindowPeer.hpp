#pragma once

#include <gtkmm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/ProgramFrameStore.hpp"
#include "media/FramePool.hpp"
#include "window/TimingLog.hpp"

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
    ~BareWindowPeer() {
        running_ = false;
        if (publisher_.joinable()) publisher_.join();
    }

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
            picture_.set_size_request(std::stoi(monitor.substr(0, cross)),
                                      std::stoi(monitor.substr(cross + 1)));
            picture_.set_can_shrink(true);
            picture_.set_halign(Gtk::Align::START);
            picture_.set_valign(Gtk::Align::START);
            box_.append(picture_);
            picture_.add_tick_callback([this](const auto&) { return showNewest(); });
            running_ = true;
            publisher_ = std::thread([this] { publish(); });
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

    // A bar moving over a flat ground, on absolute deadlines.
    void publish() {
        const auto period = std::chrono::nanoseconds(1'000'000'000 / 30);
        auto deadline = std::chrono::steady_clock::now();
        for (std::uint64_t index = 0; running_; ++index) {
            std::shared_ptr<ProgramFrame> frame = pool_.make();
            const std::int32_t bar = std::int32_t(index * 16 % 1216);
            for (std::int32_t y = 0; y < frame->height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
                std::fill(row, row + frame->width(), 0xff10305au);
                std::fill(row + bar, row + bar + 64, 0xffffffffu);
            }
            store_.publish(std::move(frame));
            deadline += period;
            std::this_thread::sleep_until(deadline);
        }
    }

    Gtk::Window window_;
    Gtk::Box box_{Gtk::Orientation::VERTICAL};
    Gtk::Picture picture_;
    ProgramFrameStore store_;
    FramePool pool_{1280, 720, 8};
    FrameRef shown_;
    std::atomic<bool> running_{false};
    std::thread publisher_;
};

}  // namespace quelvo::bench
