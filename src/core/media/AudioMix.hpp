#pragma once

#include <span>
#include <utility>
#include <vector>

#include "media/AudioLevel.hpp"

namespace quelvo {

namespace AudioMix {

// The clamped element-wise sum with its level. Arrays of different length sum as if the
// shorter one were zero-extended: the result has the longer length and neither is read past
// its end.
std::pair<std::vector<float>, AudioLevel> sum(std::span<const float> first,
                                              std::span<const float> second);

}  // namespace AudioMix

}  // namespace quelvo
