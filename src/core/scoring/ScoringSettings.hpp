#pragma once

#include <string_view>

#include "base/Uuid.hpp"

namespace quelvo::scoring {

// Token prefixes of the scoring service's token scheme, each five characters ending in "_".
inline constexpr std::string_view handoffTokenPrefix = "qosh_";
inline constexpr std::string_view leaseTokenPrefix = "qosl_";

// How far ahead a credential may expire, in seconds, and what a cached lease must keep left.
inline constexpr double handoffLifetime = 65;
inline constexpr double deviceLeaseLifetime = 185;
inline constexpr double organizationLeaseLifetime = 125;
inline constexpr double leaseReuseMargin = 10;

// The private test school whose fixture events a private pilot build may rehearse. Held as the
// identifier itself, so that no spelling of it can fail to compare.
inline constexpr Uuid privateTestSchoolID{Uuid::Bytes{0x4e, 0x16, 0x4a, 0x1e, 0x5b, 0x4e, 0x4a,
                                                      0x24, 0xa6, 0xa1, 0xba, 0x50, 0x0b, 0x93,
                                                      0x80, 0xa3}};

}  // namespace quelvo::scoring
