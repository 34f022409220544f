#pragma once

#include <memory>

#include "engine/QuelvoEngine.hpp"
#include "platform/CapturePlatform.hpp"

namespace quelvo::peers {

// The whole engine on its own media queue with the real clip importer, clip player and highlight
// player; its replay buffer keeps nothing and its publisher sends nothing.
std::unique_ptr<QuelvoEngine> engineWithClips(CapturePlatform capture);

}  // namespace quelvo::peers
