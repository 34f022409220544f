/*
 * Computes the tiles of the media row from the engine status, the broadcast state and the clip or
 * content models. For a clip slot, the facts are first gathered into one situation, from which
 * small helpers pick subtitle, symbol, value and help; the tile's permissions then follow from the
 * same facts. The waiting tile is built directly and shares its on-picture test with callers
 * through waitingDisplayed. Nothing is stored between calls.
 */
#include "model/presentation/MediaTileState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/ProgramControl.hpp"

namespace quelvo {

namespace {

const char* kindSymbol(BroadcastClip::Kind kind) {
    switch (kind) {
        case BroadcastClip::Kind::audio:
            return "waveform";
        case BroadcastClip::Kind::video:
            return "play.rectangle";
        // Images leave the switch for the final return, which gives the function a result on every
        // path.
        case BroadcastClip::Kind::image:
            break;
    }
    return "photo.on.rectangle";
}

// One slot's state, read once so that all of the tile's texts and flags agree. Playout supplies
// active and preparing; the slot model supplies importing and the clip, which is empty for an
// unfilled slot.
struct ClipSlotSituation {
    bool active = false;
    bool preparing = false;
    bool importing = false;
    std::optional<BroadcastClip> clip;
};

ClipSlotSituation situationOf(const ProgramControl& program, const ClipSlots& slots, int slot) {
    const ClipPlayoutStatus& clips = program.status()->clips;
    ClipSlotSituation s;
    s.active = clips.isActive(slot);
    s.preparing = clips.isPreparing(slot);
    s.importing = slots.clipImports()->contains(slot);
    s.clip = slots.clipSlots()->at(std::size_t(slot));
    return s;
}

// Importing outranks preparing, and both outrank the clip's title. symbolOf and valueOf test in
// the same order, so the texts and the symbol never tell of different stages.
std::string subtitleOf(const ClipSlotSituation& s) {
    if (s.importing) return "Loading\u2026";
    if (s.preparing) return "Preparing\u2026";
    return s.clip ? s.clip->title : "";
}

std::string symbolOf(const ClipSlotSituation& s) {
    if (s.importing || s.preparing) return "hourglass";
    return s.clip ? kindSymbol(s.clip->kind) : "";
}

std::string valueOf(const ClipSlotSituation& s) {
    if (s.importing) return "Loading";
    if (s.preparing) return "Preparing";
    // The subtitle keeps showing the title during playback; only the value changes to "Playing".
    if (s.active) return "Playing";
    return s.clip ? s.clip->title : "Empty";
}

std::string helpOf(const ClipSlotSituation& s) {
    if (!s.clip) {
        return "Drop an image, video or audio clip, or click to choose. Video/audio: 30 seconds "
               "maximum.";
    }
    // A click stops a clip that is still preparing as well as one that is playing.
    return s.clip->title + ". Click to " + (s.active || s.preparing ? "stop" : "play") +
           ". Right-click to replace or clear.";
}

}  // namespace

bool MediaTileState::waitingDisplayed(const EngineStatus& status) {
    // A clip counts as holding the picture from the start of its preparation, so the waiting tile
    // turns inactive before the clip appears.
    return status.pregame && !status.clips.visualSlot && !status.clips.preparingVisual;
}

MediaTileState MediaTileState::waiting(const ProgramControl& program,
                                       const BroadcastState& broadcast,
                                       const ContentControls& content) {
    const EngineStatus& status = program.status().get();
    const ReplayStatus& replay = status.replay;
    MediaTileState state;
    state.title = "Waiting";
    // A pending request for the waiting screen replaces the break message's title until it is no
    // longer set.
    state.subtitle = content.waitingRequested().get()
                         ? "Loading\u2026"
                         : std::string(quelvo::title(content.breakMessage().get()));
    state.symbol = "tv";
    state.active = waitingDisplayed(status);
    // The toggle is locked while the program is stopped, during an update session, and while a
    // replay is being prepared, captured or saved. A replay that is already playing does not lock
    // it.
    state.enabled = status.running && !broadcast.updateSessionActive().get() && !replay.preparing &&
                    !replay.capturing && !replay.saving;
    state.label = "Toggle Waiting screen";
    state.value = state.active ? "Displayed" : "Hidden";
    return state;
}

MediaTileState MediaTileState::clip(const ProgramControl& program, const BroadcastState& broadcast,
                                    const ClipSlots& clips, int slot) {
    const ClipSlotSituation s = situationOf(program, clips, slot);
    const bool updating = broadcast.updateSessionActive().get();
    const bool busy = s.active || s.preparing || s.importing;
    MediaTileState state;
    // Slots count from zero, titles from one: slot 0 reads "Clip 1".
    state.title = "Clip " + std::to_string(slot + 1);
    state.subtitle = subtitleOf(s);
    state.symbol = symbolOf(s);
    state.active = s.active;
    // An empty slot stays enabled because a click on it chooses a file; a filled one also needs
    // canPlayClip.
    state.enabled = !s.importing && !updating && (!s.clip || clips.canPlayClip(slot));
    if (s.clip && s.clip->kind == BroadcastClip::Kind::image) state.image = s.clip->url;
    state.showsMediaKinds = true;
    state.label = state.title;
    state.value = valueOf(s);
    state.help = helpOf(s);
    state.hasClip = s.clip.has_value();
    state.canLoad = !busy && !updating;
    state.canRemove = s.clip && !busy;
    state.acceptsDrop = !busy && !updating;
    return state;
}

}  // namespace quelvo
