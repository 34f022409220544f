#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/BroadcastActions.hpp"

namespace quelvo {

struct BroadcastMenuItem {
    enum class Kind { command, line, divider };

    Kind kind = Kind::command;
    std::optional<BroadcastAction> action;
    std::string title;
    bool enabled = true;
    bool destructive = false;

    bool operator==(const BroadcastMenuItem&) const = default;
};

// The list of broadcast commands, shown both as the application menu's "Broadcast" submenu and
// as the pinned checklist's ellipsis menu: which items show, in what words, as first-match rules
// over one reading of the model. Whether an item may be chosen is its action's rule.
struct BroadcastMenuContents {
    static std::vector<BroadcastMenuItem> items(const BroadcastSituation& s);
};

}  // namespace quelvo
