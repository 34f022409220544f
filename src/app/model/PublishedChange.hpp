#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <sigc++/sigc++.h>

#include "model/Published.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// How long a wait for a change lasts: `delay` on the executor's clock, or, with `counting`, on a
// clock that counts suspended time, so that a machine that slept through the deadline ends the
// wait on waking.
struct ChangeDeadline {
    Nanoseconds delay;
    const ContinuousClock* counting = nullptr;
};

// Resumes the awaiting task once `holds()` is true — at once when it already is — or when the
// deadline passes, and answers whether it holds then. `holds` is looked at again as each change
// of a watched signal is stored: nothing is sampled in between. The task, the signals and what
// `holds` reads live on `main`, and the task is stopped there; a settled or cancelled wait, or one
// whose executor went, leaves nothing connected.
Task<bool> whenHolds(Executor& main, std::function<bool()> holds, ChangeDeadline deadline,
                     std::vector<sigc::signal<void()>*> changes);

// Until `holds(property.get())`, at most `deadline` on `main`'s clock.
template <typename T, typename Holds>
Task<bool> becomes(Executor& main, const Published<T>& property, Holds holds,
                   Nanoseconds deadline) {
    return whenHolds(main, [&property, holds = std::move(holds)] { return holds(property.get()); },
                     ChangeDeadline{deadline}, {&property.changed()});
}

// Until `holds()`, looked at on every change of any of `watched`.
template <typename Holds, typename... Ts>
Task<bool> becomes(Executor& main, Holds holds, ChangeDeadline deadline,
                   const Published<Ts>&... watched) {
    return whenHolds(main, std::function<bool()>(std::move(holds)), deadline,
                     {&watched.changed()...});
}

}  // namespace quelvo
