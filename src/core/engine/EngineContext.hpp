#pragma once

#include <cstdint>
#include <functional>

#include "engine/EngineStatus.hpp"

namespace quelvo {

// What the engine's parts share on the media executor: the status they write, the report that
// sends it, the last rendered tick, and the hop that brings a result from another thread back
// onto the media executor. A hop whose engine is gone runs `whenGone` instead of `work`.
struct EngineContext {
    using Hop = std::function<void(std::function<void()> work, std::function<void()> whenGone)>;

    EngineStatus& status;
    std::function<void()> report;
    std::function<std::int64_t()> tick;
    Hop hop;
};

}  // namespace quelvo
