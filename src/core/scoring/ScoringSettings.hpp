#pragma once

#include <string_view>

namespace quelvo::scoring {

// Token prefixes of the scoring service's token scheme, each five characters ending in "_".
inline constexpr std::string_view handoffTokenPrefix = "qosh_";
inline constexpr std::string_view leaseTokenPrefix = "qosl_";

// How far ahead a credential may expire, in seconds, and what a cached lease must keep left.
inline constexpr double handoffLifetime = 65;
inline constexpr double deviceLeaseLifetime = 185;
inline constexpr double organizationLeaseLifetime = 125;
inline constexpr double leaseReuseMargin = 10;

}  // namespace quelvo::scoring
