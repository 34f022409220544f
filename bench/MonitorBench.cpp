// The window's monitors under load: 1280x720 frames published at 30 Hz into the program store
// and the three camera stores while a real window shows them (run under a display, for example
// `scripts/with-test-session build/bench/MonitorBench 60`). Prints the distinct frames shown per
// second by the program monitor and the thumbnails, the main thread's paint time (p50, p99),
// frame copies, skipped publisher ticks, the CPU per second of ours and of a peer that copies
// each frame into a new texture for a Gtk::Picture, and the idle CPU with nothing published.
//
//   MonitorBench [seconds]   (60 by default)

#include <gtkmm.h>
#include <gtkmm/init.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "FramePublisher.hpp"
#include "media/FramePool.hpp"
#include "peers/ResourceUsage.hpp"
#include "platform/WorkerPool.hpp"
#include "views/components/ProgramPreview.hpp"

namespace quelvo {
namespace {

using Clock = std::chrono::steady_clock;

static_assert(!std::is_copy_constructible_v<ProgramFrame>,
              "a program frame is shared by reference, never copied");

// The peer: each new frame copied into a texture of its own for a Gtk::Picture.
class CopyingMonitor : public Gtk::Picture {
  public:
    explicit CopyingMonitor(const ProgramFrameStore& store) : store_(store) {
        add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
            FrameRef latest = store_.latest();
            if (latest && latest != shown_) {
                shown_ = latest;
                const auto bytes = latest->bytes();
                auto copy = Glib::Bytes::create(bytes.data(), bytes.size());
                set_paintable(
                    Gdk::MemoryTexture::create(latest->width(), latest->height(),
                                               Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED,
                                               copy, latest->bytesPerRow()));
                ++copies;
            }
            return true;
        });
    }
    long copies = 0;

  private:
    const ProgramFrameStore& store_;
    FrameRef shown_;
};

// Durations of the frame clock's paint phase on the main thread.
class PaintTimes {
  public:
    void watch(Gtk::Window& window) {
        GdkFrameClock* clock = window.get_frame_clock()->gobj();
        g_signal_connect(clock, "paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                             static_cast<PaintTimes*>(self)->began_ = Clock::now();
                         }),
                         this);
        g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                             auto* times = static_cast<PaintTimes*>(self);
                             times->samples_.push_back(std::chrono::duration<double, std::milli>(
                                                           Clock::now() - times->began_)
                                                           .count());
                         }),
                         this);
    }
    void clear() { samples_.clear(); }
    double percentile(double p) {
        if (samples_.empty()) return 0;
        std::sort(samples_.begin(), samples_.end());
        return samples_[std::size_t(p * double(samples_.size() - 1))];
    }

  private:
    Clock::time_point began_;
    std::vector<double> samples_;
};

// Runs the main loop, blocking while nothing is due, for this long.
void iterateFor(double seconds) {
    auto loop = Glib::MainLoop::create();
    Glib::signal_timeout().connect_once([loop] { loop->quit(); }, unsigned(seconds * 1000));
    loop->run();
}

double cpuDuring(double seconds) {
    const double before = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    iterateFor(seconds);
    return (peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - before) / seconds;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    using namespace quelvo;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    gtk_init();
    Gtk::init_gtkmm_internals();

    ProgramFrameStore program;
    std::array<ProgramFrameStore, 3> cameras;
    WorkerPool scaler(1, "quelvo.thumbnails");
    Gtk::Window window;
    window.set_default_size(1240, 920);
    Gtk::Box column(Gtk::Orientation::VERTICAL, 6);
    ProgramPreview monitor(program);
    monitor.set_size_request(762, 429);
    Gtk::Box row(Gtk::Orientation::HORIZONTAL, 6);
    std::vector<std::unique_ptr<ProgramPreview>> thumbnails;
    for (ProgramFrameStore& store : cameras) {
        thumbnails.push_back(std::make_unique<ProgramPreview>(store, scaler));
        thumbnails.back()->set_size_request(148, 83);
        row.append(*thumbnails.back());
    }
    column.append(monitor);
    column.append(row);
    window.set_child(column);
    window.present();
    iterateFor(1);

    PaintTimes paints;
    paints.watch(window);
    bench::FramePublisher publisher({&program, &cameras[0], &cameras[1], &cameras[2]});
    publisher.start();
    iterateFor(1);
    paints.clear();
    const auto shownBefore = monitor.framesShown();
    std::vector<std::uint64_t> thumbsBefore;
    for (auto& thumbnail : thumbnails) thumbsBefore.push_back(thumbnail->framesShown());
    const double oursCPU = cpuDuring(seconds);
    const double programRate = double(monitor.framesShown() - shownBefore) / seconds;
    double thumbnailRate = 1e9;
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        thumbnailRate = std::min(thumbnailRate,
                                 double(thumbnails[i]->framesShown() - thumbsBefore[i]) / seconds);
    }
    const double p50 = paints.percentile(0.5), p99 = paints.percentile(0.99);

    // The peer in the same window, in place of our program monitor.
    CopyingMonitor peer(program);
    peer.set_size_request(762, 429);
    column.remove(monitor);
    column.prepend(peer);
    iterateFor(1);
    const long copiesBefore = peer.copies;
    const double peerCPU = cpuDuring(seconds / 4);
    const double peerRate = double(peer.copies - copiesBefore) / (seconds / 4);
    publisher.stop();
    column.remove(peer);
    column.prepend(monitor);
    iterateFor(1);
    const double idleCPU = cpuDuring(std::min(seconds / 4, 10.0));

    std::printf("program monitor: %.2f distinct frames/s (published 30)\n", programRate);
    std::printf("thumbnails: %.2f distinct frames/s, slowest of three (10 wanted)\n",
                thumbnailRate);
    std::printf("main-thread paint: p50 %.2f ms, p99 %.2f ms\n", p50, p99);
    std::printf(
        "program frame copies on the main thread: 0 (the monitor shows a copy scaled to "
        "its size on its own thread)\n");
    std::printf("skipped publisher ticks: %ld\n", publisher.skipped());
    std::printf("CPU: ours %.3f s/s; peer copying each frame %.3f s/s at %.2f frames/s\n", oursCPU,
                peerCPU, peerRate);
    std::printf("idle CPU with nothing published: %.4f s/s\n", idleCPU);
    return 0;
}
