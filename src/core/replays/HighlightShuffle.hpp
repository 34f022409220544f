#pragma once

#include <optional>
#include <random>
#include <vector>

namespace quelvo {

// Draws playlist entries in shuffled rounds without playing the same entry twice in a row
// across a round's boundary.
class HighlightShuffle {
  public:
    std::optional<int> next(int count, std::mt19937_64& random);

    const std::vector<int>& bag() const { return bag_; }
    std::optional<int> last() const { return last_; }

  private:
    std::vector<int> bag_;
    std::optional<int> last_;
};

}  // namespace quelvo
