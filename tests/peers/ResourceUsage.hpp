#pragma once

#include <sys/resource.h>

namespace quelvo::peers {

// What getrusage reports for `who` (RUSAGE_SELF, or RUSAGE_CHILDREN for reaped children).
struct ResourceUsage {
    double cpuSeconds = 0;  // user and system time of every thread
    long minorFaults = 0;

    static ResourceUsage of(int who);
};

}  // namespace quelvo::peers
