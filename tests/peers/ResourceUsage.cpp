/*
 * Sums user and system time as fractional seconds: 1 s 250000 us plus 0 s 500000 us gives 1.75.
 */
#include "peers/ResourceUsage.hpp"

namespace quelvo::peers {

ResourceUsage ResourceUsage::of(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            usage.ru_minflt};
}

}  // namespace quelvo::peers
