#pragma once

#include <string>
#include <vector>

namespace quelvo {

// How far the chosen inputs have reached the engine, built fresh on every read. `selected` and
// `applied` hold eight texts: camera 1 id and mode, commentary id, ambient id, camera 2 id and
// mode, camera 3 id and mode.
struct InputApplicationState {
    std::vector<std::string> selected;
    std::vector<std::string> applied;
    bool running = false;
    bool applying = false;
    bool healthy = false;

    std::string label() const;
    std::string symbol() const;
    // Whether any of these positions waits to be applied; positions outside `selected` are
    // skipped, and one that `applied` lacks counts as changed.
    bool changed(const std::vector<int>& positions) const;
    // The groups that wait to be applied, in group order, joined by ", ".
    std::string changedNames() const;
    // Whether any device position holds a device; modes never count.
    bool hasSources() const;
    // The program runs on other inputs than the chosen ones.
    bool unapplied() const { return running && selected != applied; }
};

}  // namespace quelvo
