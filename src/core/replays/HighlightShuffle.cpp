#include "replays/HighlightShuffle.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace quelvo {

namespace {

// Random bits from getrandom(2), which blocks only until the kernel's pool is first seeded.
struct SecureRandom {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() const {
        result_type value = 0;
        auto* bytes = reinterpret_cast<unsigned char*>(&value);
        for (std::size_t filled = 0; filled < sizeof value;) {
            const ssize_t got = ::getrandom(bytes + filled, sizeof value - filled, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw std::runtime_error("The secure random source is unavailable.");
            filled += std::size_t(got);
        }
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
        if (count > 1 && bag_.back() == last_) std::swap(bag_.front(), bag_.back());
    }
    const int drawn = bag_.back();
    bag_.pop_back();
    last_ = drawn;
    return drawn;
}

}  // namespace quelvo
