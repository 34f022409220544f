#pragma once

#include <functional>

#include "views/components/ViewBinding.hpp"

namespace quelvo {

// A click on a placement map's cell: the lit cell hides the overlay and keeps its place; any
// other cell writes the place, then the visibility. The visibility is written on every click,
// also when it does not change, and the owner hears of the click last.
template <typename Place>
void clickPlacement(const ViewBinding<Place>& selection, const ViewBinding<bool>& isEnabled,
                    Place cell, const std::function<void()>& onSelect) {
    if (isEnabled.get() && selection.get() == cell) {
        isEnabled.set(false);
    } else {
        selection.set(cell);
        isEnabled.set(true);
    }
    onSelect();
}

}  // namespace quelvo
