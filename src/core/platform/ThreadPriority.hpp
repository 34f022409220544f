#pragma once

#include <string>

namespace quelvo {

// Runs the calling thread ahead of ordinary work, as the media queue and the encoders that feed
// the outputs need on a busy machine: the desktop's RealtimeKit raises it where it answers, else
// what this user's limits let setpriority or sched_setscheduler do, else it stays as it was.
// Threads it starts afterwards inherit a nice level (not round-robin scheduling). The first time
// a thread of a given label gets a given outcome, one line in the log says which.
namespace ThreadPriority {

// The nice level asked for: well ahead of ordinary work, within RealtimeKit's default floor.
inline constexpr int raisedNiceLevel = -10;
// A round-robin priority, for users whose limits allow real-time scheduling but no nice level.
inline constexpr int roundRobinPriority = 1;

enum class Grant { realtimeKit, niceLevel, roundRobin, unchanged };

// RealtimeKit is asked on the system bus, or on the bus at `busAddress` (a test's own); it is
// waited for at most half a second.
Grant raiseThisThread(const std::string& label, const std::string& busAddress = {});

}  // namespace ThreadPriority

}  // namespace quelvo
