// What the application's window costs while idle in `--demo`, beside a bare gtkmm window that
// shows the same moving 1280x720 picture in a box of the monitor's size, in the same run and
// under the same renderer: with GSK_RENDERER unset, each program's own choice (GTK's GL for the
// bare window; the application's cairo where the GL is software, as under Xvfb), then GTK's GL
// renderer and its cairo renderer for both (run under a display:
// `scripts/with-test-session build/bench/WindowCostBench 20`). Each
// program runs in a process of its own with fresh settings; after its first program frame and a
// settling time, its own timing log gives the main loop's iteration times (p50, p99, the longest)
// and busy share, and the process's CPU seconds per second (getrusage). Then Settings is opened
// and closed a few times (its action called over the session bus, its window closed as a window
// manager would), and the longest iteration of each opening is given.
//
//   WindowCostBench [seconds]   (20 by default)

#include <giomm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BareWindowPeer.hpp"
#include "TimedWindowRun.hpp"
#include "peers/TemporaryFolder.hpp"

// After every glibmm header: Xlib defines names they use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quelvo::bench {
namespace {

constexpr double settling = 3;

struct Measured {
    LoopFigures figures;
    std::string monitor;
    double firstFrame = 0;
    std::vector<double> openings;
};

constexpr int openings = 4;
constexpr double openingSpan = 1.5;

// Calls the application's action `name` over the session bus, as a desktop shell would.
void activate(pid_t pid, const std::string& name) {
    auto bus = Gio::DBus::Connection::get_sync(Gio::DBus::BusType::SESSION);
    const auto call = [&bus](const std::string& method, const Glib::VariantContainerBase& with) {
        return bus->call_sync("/org/freedesktop/DBus", "org.freedesktop.DBus", method, with,
                              "org.freedesktop.DBus");
    };
    Glib::Variant<std::vector<Glib::ustring>> names;
    call("ListNames", {}).get_child(names);
    for (const Glib::ustring& each : names.get()) {
        if (each[0] != ':') continue;
        Glib::Variant<guint32> owner;
        try {
            call("GetConnectionUnixProcessID", Glib::VariantContainerBase::create_tuple(
                                                   Glib::Variant<Glib::ustring>::create(each)))
                .get_child(owner);
        } catch (const Glib::Error&) {
            continue;
        }
        if (pid_t(owner.get()) != pid) continue;
        GVariant* arguments = g_variant_new("(sava{sv})", name.c_str(), nullptr, nullptr);
        bus->call_sync("/invalid/zorvanta/Quelvo", "org.gtk.Actions", "Activate",
                       Glib::VariantContainerBase(arguments), each);
        return;
    }
    throw std::runtime_error("the application is not on the session bus");
}

// Asks every window that stands over another to close, as a window manager's close button does.
void closeSheets() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("no display");
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        Window over = 0;
        if (!XGetTransientForHint(display, children[i], &over) || over == 0) continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, children[i], False, NoEventMask, &event);
    }
    if (children) XFree(children);
    XCloseDisplay(display);
}

// The longest main-loop iteration of each opening of Settings.
std::vector<double> openSettings(TimedWindowRun& run) {
    std::vector<double> longest;
    for (int i = 0; i < openings; ++i) {
        const double from = monotonicSeconds();
        activate(run.pid(), "settings");
        std::this_thread::sleep_for(std::chrono::duration<double>(openingSpan));
        closeSheets();
        std::this_thread::sleep_for(std::chrono::duration<double>(1));
        longest.push_back(run.loopBetween(from, from + openingSpan).maximum);
    }
    return longest;
}

// Runs `arguments` until its first program frame, lets it settle, then measures it.
Measured measure(std::vector<std::string> arguments, const std::string& renderer, double seconds,
                 bool withSettings) {
    peers::TemporaryFolder folder;
    TimedWindowRun run(std::move(arguments), folder.path(), {rendererSetting(renderer)});
    const TimingEvent first = run.waitFor("first-frame", 120);
    const double from = monotonicSeconds() + settling;
    std::this_thread::sleep_for(std::chrono::duration<double>(settling + seconds));
    Measured measured{
        run.loopBetween(from, from + seconds), first.detail, first.at - run.launchedAt(), {}};
    if (withSettings) measured.openings = openSettings(run);
    run.stop();
    return measured;
}

void print(const char* who, const Measured& m) {
    const LoopFigures& f = m.figures;
    std::printf(
        "  %-12s CPU %.3f s/s | loop busy %4.1f %% | iteration p50 %5.2f ms, p99 %6.2f "
        "ms, longest %6.2f ms (%zu iterations) | monitor %s, first frame at %.2f s\n",
        who, f.cpuPerSecond, 100 * f.busyShare, f.p50, f.p99, f.maximum, f.iterations,
        m.monitor.c_str(), m.firstFrame);
}

}  // namespace
}  // namespace quelvo::bench

int main(int argc, char** argv) {
    using namespace quelvo::bench;
    if (argc > 2 && std::string(argv[1]) == "--bare-window") return BareWindowPeer::run(argv[2]);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    Gio::init();
    for (const std::string renderer : {"", "gl", "cairo"}) {
        const Measured ours = measure({QUELVO_APP_PROGRAM, "--demo"}, renderer, seconds, true);
        const Measured bare =
            measure({"/proc/self/exe", "--bare-window", ours.monitor}, renderer, seconds, false);
        std::printf("%s, %.0f s after %.0f s of settling:\n", rendererLabel(renderer).c_str(),
                    seconds, settling);
        print("application", ours);
        print("bare window", bare);
        std::printf("  CPU ratio %.2f\n", ours.figures.cpuPerSecond / bare.figures.cpuPerSecond);
        std::printf("  Settings opened %d times, longest iteration of each:", openings);
        for (double longest : ours.openings) std::printf(" %.1f ms", longest);
        std::printf("\n");
    }
    return 0;
}
