// The waiting page's capture of a live page (a moving block redrawn every frame) beside the web
// view's own snapshots asked for one after another, in the same run: snapshots per second
// delivered, CPU seconds per second of this process (getrusage) and of WebKit's own processes
// (/proc, as they are never reaped while they run), and the main thread's time per copy.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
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

void iterateFor(std::chrono::nanoseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, false);
}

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
        const std::size_t before = live.source->snapshotsDelivered();
        const auto start = std::chrono::steady_clock::now();
        iterateFor(measured);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, double(live.source->snapshotsDelivered() - before),
               peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - self,
               childrenSeconds() - children, seconds);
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
        std::sort(run.copyMs.begin(), run.copyMs.end());
        if (!run.copyMs.empty()) {
            state.counters["copy_ms_p99"] = run.copyMs[run.copyMs.size() * 99 / 100];
            state.counters["snapshot_ms"] = seconds * 1000 / std::max(run.taken, 1);
        }
    }
}

BENCHMARK(BM_PregameCapture)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WebViewSnapshotsBackToBack)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quelvo
