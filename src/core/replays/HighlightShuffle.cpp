#include "replays/HighlightShuffle.hpp"

#include <algorithm>
#include <numeric>

namespace quelvo {

std::optional<int> HighlightShuffle::next(int count, std::mt19937_64& random) {
    if (count <= 0) return std::nullopt;
    if (bag_.empty()) {
        bag_.resize(std::size_t(count));
        std::iota(bag_.begin(), bag_.end(), 0);
        std::shuffle(bag_.begin(), bag_.end(), random);
        if (count > 1 && bag_.back() == last_) std::swap(bag_.front(), bag_.back());
    }
    const int drawn = bag_.back();
    bag_.pop_back();
    last_ = drawn;
    return drawn;
}

}  // namespace quelvo
