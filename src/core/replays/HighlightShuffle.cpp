/*
 * Deals the numbers 0 to count - 1 from a shuffled bag that is refilled once empty, remembering
 * the last draw across refills.
 */
#include "replays/HighlightShuffle.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>

#include "base/SymmetricCrypto.hpp"

namespace quelvo {

namespace {

// A shuffle nobody can foresee: the bits come from the secure random source.
struct SecureRandom {
    using result_type = std::uint64_t;
    // The full 64-bit range is declared because any eight random bytes form a valid result.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() const {
        const Bytes bytes = secureRandomBytes(sizeof(result_type));
        result_type value = 0;
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }
};

}  // namespace

std::optional<int> HighlightShuffle::next(int count) {
    if (count <= 0) return std::nullopt;
    if (bag_.empty()) {
        bag_.resize(std::size_t(count));
        std::iota(bag_.begin(), bag_.end(), 0);
        std::shuffle(bag_.begin(), bag_.end(), SecureRandom{});
        // Draws come from the back. After a 2, a new bag {0, 1, 2} becomes {2, 1, 0}, so the 2
        // comes last.
        if (count > 1 && bag_.back() == last_) std::swap(bag_.front(), bag_.back());
    }
    const int drawn = bag_.back();
    bag_.pop_back();
    last_ = drawn;
    return drawn;
}

}  // namespace quelvo
