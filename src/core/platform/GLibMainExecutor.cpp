#include "platform/GLibMainExecutor.hpp"

#include <glib.h>

#include <algorithm>

namespace quelvo {
namespace {

// GLib counts monotonic time in microseconds; rounding a deadline up keeps it from firing early.
// A ready time of 0 means at once (a post); -1 would mean never, so nothing goes below 0.
gint64 glibReadyTime(Nanoseconds deadline) {
    return std::max<gint64>(0, (deadline.count() + 999) / 1000);
}

struct Scheduled {
    Work work;
    Nanoseconds first;
    Nanoseconds period;  // zero: runs once
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::shared_ptr<std::atomic<bool>> executorAlive;

    bool stopped() const { return cancelled->load() || !executorAlive->load(); }
};

struct ScheduledSource {
    GSource source;
    Scheduled* scheduled;
};

// A source with neither prepare nor check is ready only once its ready time has come, which
// gives absolute deadlines.
gboolean dispatchScheduled(GSource* source, GSourceFunc, gpointer) {
    auto& scheduled = *reinterpret_cast<ScheduledSource*>(source)->scheduled;
    if (scheduled.stopped()) return G_SOURCE_REMOVE;
    if (scheduled.period == Nanoseconds{0}) {
        scheduled.work();
        return G_SOURCE_REMOVE;
    }
    // Re-armed from the schedule, never from "now", like every repeating timer of ours.
    const Nanoseconds now = SystemMonotonicClock().now();
    g_source_set_ready_time(
        source, glibReadyTime(nextDeadlineAfter(scheduled.first, scheduled.period, now)));
    scheduled.work();
    return scheduled.stopped() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void finalizeScheduled(GSource* source) {
    delete reinterpret_cast<ScheduledSource*>(source)->scheduled;
}

GSourceFuncs scheduledFuncs = {nullptr,           nullptr, dispatchScheduled,
                               finalizeScheduled, nullptr, nullptr};

}  // namespace

GLibMainExecutor::GLibMainExecutor(GMainContext* context)
    : context_(g_main_context_ref(context ? context : g_main_context_default())) {}

GLibMainExecutor::~GLibMainExecutor() {
    alive_->store(false);
    g_main_context_unref(context_);
}

void GLibMainExecutor::post(Work work) {
    attach(Nanoseconds{0}, Nanoseconds{0}, std::move(work));
}

TimerHandle GLibMainExecutor::postAt(Nanoseconds deadline, Work work) {
    return attach(deadline, Nanoseconds{0}, std::move(work));
}

TimerHandle GLibMainExecutor::repeat(Nanoseconds first, Nanoseconds period, Nanoseconds,
                                     Work work) {
    return attach(first, std::max(period, Nanoseconds{1}), std::move(work));
}

bool GLibMainExecutor::isCurrent() const {
    return g_main_context_is_owner(context_);
}

TimerHandle GLibMainExecutor::attach(Nanoseconds deadline, Nanoseconds period, Work work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    GSource* source = g_source_new(&scheduledFuncs, sizeof(ScheduledSource));
    reinterpret_cast<ScheduledSource*>(source)->scheduled =
        new Scheduled{std::move(work), deadline, period, cancelled, alive_};
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_ready_time(source, glibReadyTime(deadline));
    // Attaching wakes the loop when it sleeps in another thread; sources of one priority are
    // dispatched in the order they were attached.
    g_source_attach(source, context_);
    g_source_unref(source);
    return TimerHandle(cancelled);
}

}  // namespace quelvo
