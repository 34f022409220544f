#pragma once

#include <optional>
#include <vector>

namespace quelvo {

// Draws playlist entries in shuffled rounds, each shuffled from the system's secure random
// source, without playing the same entry twice in a row across a round's boundary.
class HighlightShuffle {
  public:
    std::optional<int> next(int count);

    const std::vector<int>& bag() const { return bag_; }
    std::optional<int> last() const { return last_; }

  private:
    std::vector<int> bag_;
    std::optional<int> last_;
};

}  // namespace quelvo
