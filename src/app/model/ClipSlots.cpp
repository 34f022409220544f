/*
 * Guards what each clip slot holds and when it may change. A load runs through loadClip,
 * importChecked and finishImport: the slot is marked as importing, a worker looks at the path, the
 * engine prepares the clip, and only then is the slot's content replaced. The revision read at the
 * start travels with the import, and reset renews it, so a result from before a reset is dropped.
 * Results come back through a weak owner, on the main executor.
 */
#include "model/ClipSlots.hpp"

#include <string>
#include <utility>

#include "platform/LocalFile.hpp"
#include "platform/Task.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {
namespace {

// Slots count from 0 but the operator reads them from 1: a failure in slot 2 speaks of "Clip 3".
std::string loadFailure(int slot) {
    return "Clip " + std::to_string(slot + 1) +
           " could not load. Use a local JPG/PNG, or video/audio up to 30 seconds and 150 MB. "
           "The previous clip is unchanged.";
}

}  // namespace

// The empty deleter means this pointer never frees the object; it only gives weak owners something
// to watch. Declared last, it is the first member to be destroyed.
ClipSlots::ClipSlots(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](ClipSlots*) {}) {}

ClipSlots::~ClipSlots() = default;

bool ClipSlots::isBusy(int slot) const {
    const ClipPlayoutStatus& clips = deps_.program.status()->clips;
    return clips.isActive(slot) || clips.isPreparing(slot);
}

bool ClipSlots::replayActive() const {
    const ReplayStatus& replay = deps_.program.status()->replay;
    return replay.playing || replay.preparing || replay.capturing || replay.saving;
}

// An audio clip may play during a replay, a clip with a picture may not. An empty slot is judged
// like a picture clip here, and toggleClip then turns it away. The range test comes first because
// at() throws on a bad index.
bool ClipSlots::canPlayClip(int slot) const {
    if (!isSlot(slot) || !deps_.program.status()->running ||
        deps_.broadcast.updateSessionActive().get()) {
        return false;
    }
    const std::optional<BroadcastClip>& clip = clipSlots_->at(slot);
    if (clip && clip->kind == BroadcastClip::Kind::audio) return true;
    return !replayActive();
}

void ClipSlots::toggleClip(int slot) {
    if (!canPlayClip(slot) || clipImports_->contains(slot)) return;
    const std::optional<BroadcastClip>& clip = clipSlots_->at(slot);
    if (!clip) return;
    // A waiting screen still loading its page would otherwise come up over the clip once the page
    // is ready.
    if (clip->kind != BroadcastClip::Kind::audio) deps_.content.cancelWaitingRequest();
    deps_.engine.toggleClip(*clip, slot);
}

// A second load for a slot that is still importing is ignored, while different slots may import at
// the same time.
void ClipSlots::loadClip(const std::filesystem::path& file, int slot) {
    if (!isSlot(slot) || deps_.broadcast.updateSessionActive().get() ||
        clipImports_->contains(slot) || isBusy(slot)) {
        return;
    }
    std::set<int> imports = clipImports_.get();
    imports.insert(slot);
    clipImports_.assign(std::move(imports));
    // The file system may be a slow mount: the address is looked at on a worker.
    runOn(
        deps_.workers, [file] { return isLocalRegularFile(file); }, deps_.main,
        WeakOwner<ClipSlots>(self_).bind(
            [file, slot, revision = clipSlotRevision_](ClipSlots& slots, Outcome<bool> regular) {
                // A failed look at the path and a path that is no regular local file end alike:
                // without a clip, and with the operator told.
                if (regular.ok() && regular.value()) {
                    slots.importChecked(file, slot, revision);
                } else {
                    slots.finishImport(slot, revision, std::nullopt);
                }
            }));
}

void ClipSlots::importChecked(std::filesystem::path file, int slot, Uuid revision) {
    // Nothing to tidy up here, because the reset that renewed the revision also emptied the import
    // marks.
    if (revision != clipSlotRevision_) return;
    spawn(deps_.main, deps_.engine.importBroadcastClip(std::move(file), deps_.recordingRoot),
          WeakOwner<ClipSlots>(self_).bind([slot, revision](ClipSlots& slots,
                                                            Outcome<BroadcastClip> clip) {
              slots.finishImport(slot, revision,
                                 clip.ok() ? std::optional(std::move(clip).value()) : std::nullopt);
          }));
}

void ClipSlots::finishImport(int slot, Uuid revision, std::optional<BroadcastClip> clip) {
    // Without this test an old result could erase the mark of a newer import into the same slot,
    // or fill a slot that was just reset.
    if (revision != clipSlotRevision_) return;
    std::set<int> imports = clipImports_.get();
    imports.erase(slot);
    clipImports_.assign(std::move(imports));
    if (!clip) {
        deps_.notice.post(loadFailure(slot));
        return;
    }
    Slots slots = clipSlots_.get();
    slots.at(slot) = std::move(clip);
    clipSlots_.assign(std::move(slots));
}

void ClipSlots::chooseClipFile(int slot) {
    if (!deps_.fileChooser || !isSlot(slot)) return;
    // Captured on its own, so that the chooser's answer can reach the executor without going
    // through this object, which may be gone by then.
    Executor& main = deps_.main;
    deps_.fileChooser->chooseFile({"Clip " + std::to_string(slot + 1),
                                   {"image/png", "image/jpeg", "video/*", "audio/*"},
                                   false,
                                   ""},
                                  [owner = WeakOwner<ClipSlots>(self_), &main,
                                   slot](std::optional<std::filesystem::path> file) {
                                      if (!file) return;
                                      owner.post(main,
                                                 [file = std::move(*file), slot](ClipSlots& slots) {
                                                     // loadClip repeats its checks, since the slot may
                                                     // have become busy while the panel was open.
                                                     slots.loadClip(file, slot);
                                                 });
                                  });
}

void ClipSlots::removeClip(int slot) {
    if (!isSlot(slot) || clipImports_->contains(slot) || isBusy(slot)) return;
    Slots slots = clipSlots_.get();
    slots.at(slot).reset();
    clipSlots_.assign(std::move(slots));
}

void ClipSlots::reset() {
    // Clearing the marks and slots alone would not hold back imports under way; the new revision
    // makes their results no longer match.
    clipSlotRevision_ = Uuid::random();
    clipImports_.assign({});
    clipSlots_.assign({});
    deps_.engine.clearClipPlayback();
}

}  // namespace quelvo
