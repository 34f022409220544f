/*
 * Fills in an EngineAssembly by hand, with an idle replay buffer beside the real replay and clip
 * parts, and has EngineAssembly::make() turn it into the engine.
 */
#include "peers/ClipEngineAssembly.hpp"

#include "engine/EngineAssembly.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/BroadcastClipImporter.hpp"
#include "replays/ClipPlayer.hpp"
#include "replays/HighlightClipPlayer.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/ReplayPlayer.hpp"

namespace quelvo::peers {

std::unique_ptr<QuelvoEngine> engineWithClips(CapturePlatform capture,
                                              std::shared_ptr<ProgramPublishing> publisher) {
    // Both highlight factories below share this one queue: the one inside the clip player's
    // factory and the one handed over on its own.
    auto decoding = std::make_shared<SerialQueue>("quelvo.highlight.decode");
    EngineAssembly parts{capture,
                         std::move(publisher),
                         std::make_unique<IdleReplayBuffer>(),
                         [] { return std::make_shared<ReplayPlayer>(); },
                         std::make_shared<ReplayImporter>(),
                         ClipPlayer::factory(HighlightClipPlayer::factory(decoding)),
                         std::make_shared<BroadcastClipImporter>(),
                         HighlightClipPlayer::factory(decoding)};
    return EngineAssembly::make(std::move(parts));
}

}  // namespace quelvo::peers
