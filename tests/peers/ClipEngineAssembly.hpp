#pragma once

#include <memory>

#include "engine/QuelvoEngine.hpp"
#include "peers/AbsentParts.hpp"
#include "platform/CapturePlatform.hpp"

namespace quelvo::peers {

// The whole engine on its own media queue with the real clip importer, clip player and highlight
// player; its replay buffer keeps nothing and its publisher, unless one is given, sends nothing.
std::unique_ptr<QuelvoEngine> engineWithClips(
    CapturePlatform capture,
    std::shared_ptr<ProgramPublishing> publisher = std::make_shared<IdlePublisher>());

}  // namespace quelvo::peers
