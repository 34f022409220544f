// The engine's status reports at 5 Hz with the whole main window built and shown and the program
// running (run under a display: `scripts/with-test-session build/bench/WindowStatusBench 50`).
// Each report changes the clock and the meters, as a running program's do. Prints the main
// thread's CPU per report (getrusage of the thread: the model's handling, the views' updates,
// layout and paint) beside its peer in the same run, the same reports through the model with no
// window; and the widget property notifications per report, with those that carried a value
// the property already held, which must be none.
//
//   WindowStatusBench [reports]   (50 by default)

#include <gtkmm.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/model/ModelDoubles.hpp"
#include "app/window/WindowDoubles.hpp"
#include "window/QuelvoWorkspace.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double threadCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Every readable property of every widget in a tree, as GLib prints it, kept from one
// notification to the next, so that a notification carrying the value already held shows.
class PropertyWatch {
  public:
    void watch(Gtk::Widget& root) { watchTree(root.gobj()); }
    ~PropertyWatch() {
        for (auto [object, handler] : handlers_) g_signal_handler_disconnect(object, handler);
    }
    long notifications() const { return notifications_; }
    const std::map<std::string, long>& unchanged() const { return unchanged_; }

  private:
    static std::string contents(GObject* object, GParamSpec* spec) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, spec->value_type);
        g_object_get_property(object, spec->name, &value);
        gchar* text = g_strdup_value_contents(&value);
        std::string result = text;
        g_free(text);
        g_value_unset(&value);
        return result;
    }
    static void notified(GObject* object, GParamSpec* spec, gpointer self) {
        static_cast<PropertyWatch*>(self)->record(object, spec);
    }
    void record(GObject* object, GParamSpec* spec) {
        if (!(spec->flags & G_PARAM_READABLE)) return;
        ++notifications_;
        std::string now = contents(object, spec);
        auto [held, fresh] = values_.try_emplace({object, spec->name}, now);
        if (!fresh && held->second == now) {
            ++unchanged_[describe(object) + "." + spec->name];
        }
        held->second = std::move(now);
    }
    // The widget's type and its style classes, which say which view it belongs to.
    static std::string describe(GObject* object) {
        std::string text = G_OBJECT_TYPE_NAME(object);
        char** classes = gtk_widget_get_css_classes(GTK_WIDGET(object));
        for (char** each = classes; *each; ++each) text += std::string(" .") + *each;
        g_strfreev(classes);
        return text;
    }
    void watchTree(GtkWidget* widget) {
        GObject* object = G_OBJECT(widget);
        guint count = 0;
        GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &count);
        for (guint i = 0; i < count; ++i) {
            if (specs[i]->flags & G_PARAM_READABLE) {
                values_[{object, specs[i]->name}] = contents(object, specs[i]);
            }
        }
        g_free(specs);
        handlers_.emplace_back(
            object, g_signal_connect(object, "notify", G_CALLBACK(&PropertyWatch::notified), this));
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
             child = gtk_widget_get_next_sibling(child)) {
            watchTree(child);
        }
    }

    std::vector<std::pair<GObject*, gulong>> handlers_;
    std::map<std::pair<GObject*, std::string>, std::string> values_;
    long notifications_ = 0;
    std::map<std::string, long> unchanged_;
};

// Runs the GLib loop for `span` of real time, sleeping in it while nothing is due.
void runLoopFor(Clock::duration span) {
    const auto until = Clock::now() + span;
    bool over = false;
    auto timer = Glib::signal_timeout().connect(
        [&over] {
            over = true;
            return false;
        },
        unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));
    while (!over && Clock::now() < until + 1s) g_main_context_iteration(nullptr, true);
    timer.disconnect();
}

struct Figures {
    double cpuPerReport = 0;
    double notificationsPerReport = 0;
    std::map<std::string, long> unchanged;
};

// `reports` status reports 200 ms apart; with `window`, the workspace shows them.
Figures run(int reports, bool window) {
    model_test::ModelHarness harness;
    QuelvoModel& model = harness.model();
    window_test::FakeFeeds feeds;
    std::unique_ptr<QuelvoWorkspace> workspace;
    std::unique_ptr<Gtk::Window> shown;
    // Goes before the widgets it listens to.
    auto watch = std::make_unique<PropertyWatch>();
    if (window) {
        workspace = std::make_unique<QuelvoWorkspace>(
            model, feeds.feeds(), *harness.wallClock,
            std::vector<std::filesystem::path>{QUELVO_SOURCE_DIR
                                               "/share/zorvanta-quelvo/icons/zorvanta-quelvo.png"});
        shown = std::make_unique<Gtk::Window>();
        shown->set_default_size(1240, 920);
        shown->set_child(*workspace);
        shown->present();
    }
    harness.runWithAppliedInputs();
    EngineStatus status = harness.healthyStatus();
    harness.engine->report(status);
    harness.main.advance(200ms);
    runLoopFor(1s);
    if (window) watch->watch(*shown);

    const double before = threadCPUSeconds();
    for (int i = 0; i < reports; ++i) {
        status.elapsed += 0.2;
        const float swing = float(0.3 + 0.25 * std::sin(i * 0.7));
        status.level.inputPeak = swing;
        status.level.outputPeak = swing * 0.8f;
        status.ambientLevel.inputPeak = swing * 0.5f;
        status.ambientLevel.outputPeak = swing * 0.4f;
        harness.engine->report(status);
        harness.main.advance(200ms);
        runLoopFor(200ms);
    }
    Figures figures;
    figures.cpuPerReport = (threadCPUSeconds() - before) / reports;
    figures.notificationsPerReport = double(watch->notifications()) / reports;
    figures.unchanged = watch->unchanged();
    watch.reset();
    if (shown) {
        shown->unset_child();
        shown->destroy();
    }
    return figures;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    using namespace quelvo;
    const int reports = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    window_test::startGtk();
    const Figures peer = run(reports, false);
    const Figures ours = run(reports, true);
    std::printf("reports: %d at 5 Hz\n", reports);
    std::printf("main-thread CPU per report, model alone (peer): %.3f ms\n",
                peer.cpuPerReport * 1e3);
    std::printf("main-thread CPU per report, whole window:       %.3f ms\n",
                ours.cpuPerReport * 1e3);
    std::printf("widget property notifications per report:       %.1f\n",
                ours.notificationsPerReport);
    long unchanged = 0;
    for (const auto& [property, count] : ours.unchanged) {
        std::printf("  set to the value it held: %s x%ld\n", property.c_str(), count);
        unchanged += count;
    }
    std::printf("notifications carrying an unchanged value:      %ld\n", unchanged);
    return unchanged == 0 ? 0 : 1;
}
