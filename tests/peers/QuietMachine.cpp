/*
 * Finds out whether tick counting is reliable by trying to raise a thread's priority, and looks at
 * the load only if that changed nothing.
 */
#include "peers/QuietMachine.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/ThreadPriority.hpp"

namespace quelvo::peers {

std::optional<std::string> tickCountingNeedsAQuietMachine() {
    ThreadPriority::Grant grant = ThreadPriority::Grant::unchanged;
    // A thread of its own takes the raise, so the caller's priority stays as it was; join makes
    // grant readable.
    std::thread([&] {
        grant =
            ThreadPriority::raiseThisThread("quelvo.test-probe", ThreadPriority::Aim::niceLevel);
    }).join();
    if (grant != ThreadPriority::Grant::unchanged) return std::nullopt;
    double load = 0;
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    // A load equal to the cores is already too much: 4.0 on 4 cores gives a reason, 3.9 does not.
    if (::getloadavg(&load, 1) != 1 || load < double(cores)) return std::nullopt;
    return fmt::format(
        "needs a quiet machine or a raised priority for the program: load {:.1f} on {} cores, "
        "and neither RealtimeKit nor this user's limits raise the program's threads",
        load, cores);
}

}  // namespace quelvo::peers
