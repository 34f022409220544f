// The waiting page's capture of a live page (a moving block redrawn every frame) beside the web
// view's own snapshots asked for one after another, in the same run: snapshots per second
// delivered, CPU seconds per second of this process (getrusage) and of WebKit's own processes
// (/proc, as they are never reaped while they run), and the main thread's time: per copy in the
// peer, per wake-up of the main loop and in all per snapshot in ours.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "peers/HttpsStandIn.hpp"
#include "peers/ResourceUsage.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "web/WebKitPregameSource.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr auto measured = 5s;

const char* livePage =
    "<!doctype html><html><body style='margin:0;background:#123'>"
    "<div id=b style='position:absolute;width:200px;height:200px;background:#f80'></div>"
    "<script>let t=0;(function f(){t++;b.style.left=(t*7%760)+'px';"
    "b.style.top=(t*3%340)+'px';requestAnimationFrame(f)})()</script></body></html>";

// CPU seconds of the processes descended from this one (WebKit starts its own through a
// launcher of its own, so they are grandchildren).
double childrenSeconds() {
    struct Process {
        long parent;
        double seconds;
    };
    std::map<long, Process> processes;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<std::string> values(13);
        for (auto& value : values) fields >> value;
        if (!fields) continue;
        processes[std::stol(line)] = {
            std::stol(values[1]),
            double(std::stol(values[11]) + std::stol(values[12])) / double(ticks)};
    }
    double seconds = 0;
    for (const auto& [id, process] : processes) {
        for (long up = process.parent; up > 1;) {
            if (up == getpid()) {
                seconds += process.seconds;
                break;
            }
            const auto parent = processes.find(up);
            up = parent == processes.end() ? 0 : parent->second.parent;
        }
    }
    return seconds;
}

void serveLivePage(peers::HttpsStandIn& server) {
    peers::StandInReply reply;
    reply.contentType = "text/html";
    reply.body = livePage;
    server.on("GET", "/live", reply);
}

// Runs the main loop for `span`, waiting for events in between rather than spinning.
void iterateFor(std::chrono::nanoseconds span) {
    bool over = false;
    g_timeout_add_once(
        guint(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()),
        [](gpointer done) { *static_cast<bool*>(done) = true; }, &over);
    while (!over) g_main_context_iteration(nullptr, true);
}

double percentile99(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() * 99 / 100];
}

// The main thread's time outside its wait for events, one span per wake-up of the main loop:
// what the capture's timer and each snapshot's reply hold the main thread for, WebKit's own
// handling of the reply included.
class MainLoopSpans {
  public:
    MainLoopSpans() : previous_(g_main_context_get_poll_func(nullptr)) {
        current_ = this;
        g_main_context_set_poll_func(nullptr, &MainLoopSpans::poll);
    }
    ~MainLoopSpans() {
        g_main_context_set_poll_func(nullptr, previous_);
        current_ = nullptr;
    }
    MainLoopSpans(const MainLoopSpans&) = delete;
    MainLoopSpans& operator=(const MainLoopSpans&) = delete;

    const std::vector<double>& milliseconds() const { return spans_; }

  private:
    static gint poll(GPollFD* descriptors, guint count, gint timeout) {
        MainLoopSpans& self = *current_;
        const auto entered = std::chrono::steady_clock::now();
        if (self.woke_) {
            self.spans_.push_back(
                std::chrono::duration<double, std::milli>(entered - *self.woke_).count());
        }
        const gint ready = self.previous_(descriptors, count, timeout);
        self.woke_ = std::chrono::steady_clock::now();
        return ready;
    }

    static inline MainLoopSpans* current_ = nullptr;
    const GPollFunc previous_;
    std::optional<std::chrono::steady_clock::time_point> woke_;
    std::vector<double> spans_;
};

struct Page {
    Page() {
        gtk_init();
        serveLivePage(server);
        source = WebKitPregameSource::create({main,
                                              std::make_shared<SystemContinuousClock>(),
                                              std::make_shared<FramePool>(),
                                              {},
                                              WebKitPregameSource::TrustedCertificate{
                                                  server.serverCertificatePath(), {"127.0.0.1"}}});
        source->load(server.url("/live"));
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!source->ready().get() && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, true);
        }
    }
    peers::HttpsStandIn server;
    GLibMainExecutor main;
    std::shared_ptr<WebKitPregameSource> source;
};

// The same page in a bare web view of its own window, nothing capturing it.
struct BareView {
    BareView() {
        gtk_init();
        serveLivePage(server);
        WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
        GTlsCertificate* certificate =
            g_tls_certificate_new_from_file(server.serverCertificatePath().c_str(), nullptr);
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, "127.0.0.1");
        g_object_unref(certificate);
        view = WEBKIT_WEB_VIEW(g_object_ref_sink(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr)));
        g_object_unref(session);
        window = std::make_unique<PregameRenderWindow>(view);
        webkit_web_view_load_uri(view, server.url("/live").c_str());
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (webkit_web_view_is_loading(view) && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, true);
        }
    }
    ~BareView() {
        window.reset();
        g_object_unref(view);
    }
    peers::HttpsStandIn server;
    WebKitWebView* view = nullptr;
    std::unique_ptr<PregameRenderWindow> window;
};

void report(benchmark::State& state, double snapshots, double self, double children,
            double seconds) {
    state.counters["snapshots_per_s"] = snapshots / seconds;
    state.counters["cpu_self_per_s"] = self / seconds;
    state.counters["cpu_webkit_per_s"] = children / seconds;
}

// Our capture: 30 a second at most, 3 in flight, copied and handed to the frames queue.
void BM_PregameCapture(benchmark::State& state) {
    Page live;
    if (!live.source->ready().get()) return state.SkipWithError("page never became ready");
    for (auto _ : state) {
        const double self = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
        const double children = childrenSeconds();
        const double mainThread = peers::ResourceUsage::of(RUSAGE_THREAD).cpuSeconds;
        const std::size_t before = live.source->snapshotsDelivered();
        const auto start = std::chrono::steady_clock::now();
        MainLoopSpans spans;
        iterateFor(measured);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double snapshots = double(live.source->snapshotsDelivered() - before);
        report(state, snapshots, peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - self,
               childrenSeconds() - children, seconds);
        state.counters["main_wake_ms_p99"] = percentile99(spans.milliseconds());
        state.counters["main_cpu_ms_per_snapshot"] =
            (peers::ResourceUsage::of(RUSAGE_THREAD).cpuSeconds - mainThread) * 1000 /
            std::max(snapshots, 1.0);
    }
}

// The peer: the view's snapshots asked for back to back, one at a time, nothing else done; and
// the main thread's copy of each into a frame, whose 99th percentile is reported.
void BM_WebViewSnapshotsBackToBack(benchmark::State& state) {
    BareView bare;
    WebKitWebView* view = bare.view;
    for (auto _ : state) {
        struct Run {
            int taken = 0;
            bool waiting = false;
            std::vector<double> copyMs;
            FramePool pool;
        } run;
        const double self = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
        const double children = childrenSeconds();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < measured) {
            if (!run.waiting) {
                run.waiting = true;
                webkit_web_view_get_snapshot(
                    view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                    [](GObject* object, GAsyncResult* result, gpointer data) {
                        auto& r = *static_cast<Run*>(data);
                        GdkTexture* texture = webkit_web_view_get_snapshot_finish(
                            WEBKIT_WEB_VIEW(object), result, nullptr);
                        r.waiting = false;
                        if (!texture) return;
                        const auto copyStart = std::chrono::steady_clock::now();
                        auto frame = r.pool.make(gdk_texture_get_width(texture),
                                                 gdk_texture_get_height(texture));
                        gdk_texture_download(texture,
                                             reinterpret_cast<guchar*>(frame->bytes().data()),
                                             frame->bytesPerRow());
                        r.copyMs.push_back(std::chrono::duration<double, std::milli>(
                                               std::chrono::steady_clock::now() - copyStart)
                                               .count());
                        g_object_unref(texture);
                        ++r.taken;
                    },
                    &run);
            }
            g_main_context_iteration(nullptr, true);
        }
        while (run.waiting) g_main_context_iteration(nullptr, true);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, run.taken, peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - self,
               childrenSeconds() - children, seconds);
        if (!run.copyMs.empty()) {
            state.counters["copy_ms_p99"] = percentile99(run.copyMs);
            state.counters["snapshot_ms"] = seconds * 1000 / std::max(run.taken, 1);
        }
    }
}

BENCHMARK(BM_PregameCapture)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WebViewSnapshotsBackToBack)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
