#include "model/InputApplicationState.hpp"

#include <array>
#include <utility>

namespace quelvo {
namespace {

struct InputGroup {
    const char* name;
    std::vector<int> positions;
};

const std::array<InputGroup, 5>& inputGroups() {
    static const std::array<InputGroup, 5> groups{{{"Camera 1", {0, 1}},
                                                   {"Camera 2", {4, 5}},
                                                   {"Camera 3", {6, 7}},
                                                   {"Mixing", {2}},
                                                   {"Ambient", {3}}}};
    return groups;
}

constexpr std::array<int, 5> devicePositions{0, 2, 3, 4, 6};

}  // namespace

std::string InputApplicationState::label() const {
    if (applying) return "Applying inputs…";
    if (!running) return "Inputs on standby";
    if (selected != applied) return "Changes not applied";
    if (!healthy) return "Inputs applied · check signal";
    if (hasSources()) return "Inputs active";
    return "Test slate active";
}

std::string InputApplicationState::symbol() const {
    if (applying) return "arrow.triangle.2.circlepath";
    if (!running) return "circle";
    if (selected != applied) return "exclamationmark.circle.fill";
    if (!healthy) return "exclamationmark.triangle";
    return "checkmark.circle.fill";
}

bool InputApplicationState::changed(const std::vector<int>& positions) const {
    if (!running) return false;
    for (int position : positions) {
        if (position < 0 || std::size_t(position) >= selected.size()) continue;
        if (std::size_t(position) >= applied.size()) return true;
        if (selected[position] != applied[position]) return true;
    }
    return false;
}

std::string InputApplicationState::changedNames() const {
    std::string names;
    for (const InputGroup& group : inputGroups()) {
        if (!changed(group.positions)) continue;
        if (!names.empty()) names += ", ";
        names += group.name;
    }
    return names;
}

bool InputApplicationState::hasSources() const {
    for (int position : devicePositions) {
        if (std::size_t(position) < selected.size() && !selected[position].empty()) return true;
    }
    return false;
}

}  // namespace quelvo
