#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"

namespace quelvo {

// The state of a baseball or softball half-inning as the scoreboard shows it.
struct DiamondSituation {
    struct Runners {
        bool first = false;
        bool second = false;
        bool third = false;

        friend bool operator==(const Runners&, const Runners&) = default;
    };

    // 0 to 3 in every decoded value.
    std::int64_t outs = 0;
    Runners runners;

    friend bool operator==(const DiamondSituation&, const DiamondSituation&) = default;
};

// {"outs": 1, "runners": {"first": true, "second": false, "third": false}}; every key always
// written.
nlohmann::json toJson(const DiamondSituation& situation);

template <>
struct JsonDecode<DiamondSituation::Runners> {
    static DiamondSituation::Runners decode(const JsonNode& node);
};

// Outs outside 0 to 3 fail with "Invalid outs" on the outs key, before the runners are read.
template <>
struct JsonDecode<DiamondSituation> {
    static DiamondSituation decode(const JsonNode& node);
};

}  // namespace quelvo
