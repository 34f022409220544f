#pragma once

#include <sigc++/sigc++.h>

namespace quelvo {

// Runs `slot` after every assignment of any of the model's `properties`. Give a slot of a
// trackable view (sigc::mem_fun), so that the connections end with the view.
template <typename... Properties>
void refreshOn(const sigc::slot<void()>& slot, const Properties&... properties) {
    (properties.changed().connect(slot), ...);
}

}  // namespace quelvo
