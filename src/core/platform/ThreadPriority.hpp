#pragma once

#include <string>

namespace quelvo {

// Runs the calling thread ahead of ordinary work, as the media queue and the encoders that feed
// the outputs need on a busy machine: the desktop's RealtimeKit raises it where it answers, else
// what this user's limits let setpriority or sched_setscheduler do, else it stays as it was.
// Threads it starts afterwards inherit a nice level (not round-robin scheduling, after which they
// start as ordinary work). A real-time thread that runs half its CPU-time budget without a wait
// is made ordinary work again, before the kernel would kill the program at the full budget. The
// first time a thread of a given label gets a given outcome, one line in the log says which.
namespace ThreadPriority {

// The nice level asked for: well ahead of ordinary work, within RealtimeKit's default floor.
inline constexpr int raisedNiceLevel = -10;
// A round-robin priority, the lowest real-time one: the desktop's sound server stays ahead.
inline constexpr int roundRobinPriority = 1;

// `realtime` first asks RealtimeKit for round-robin scheduling within the CPU-time budget it
// allows (RLIMIT_RTTIME); `niceLevel` suits threads that start workers of their own (encoders),
// which would otherwise run as ordinary work.
enum class Aim { realtime, niceLevel };

enum class Grant { realtimeKitRoundRobin, realtimeKit, niceLevel, roundRobin, unchanged };

// RealtimeKit is asked on the system bus, or on the bus at `busAddress` (a test's own); each call
// is waited for at most half a second.
Grant raiseThisThread(const std::string& label, Aim aim, const std::string& busAddress = {});

// The nice level of work that must never hold up the media path: journals, queues of files.
inline constexpr int backgroundNiceLevel = 10;

// Runs the calling thread behind ordinary work, at `backgroundNiceLevel`; a thread already further
// behind stays there.
void lowerThisThread();

}  // namespace ThreadPriority

}  // namespace quelvo
