#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "base/Uuid.hpp"
#include "engine/EngineControl.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/FileChooser.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "platform/Executor.hpp"
#include "platform/Outcome.hpp"
#include "platform/WorkerPool.hpp"
#include "replays/BroadcastClip.hpp"

namespace quelvo {

// Four numbered slots of media clips that the operator plays over the program. The engine
// prepares and plays them; this part keeps what each slot holds and when a slot may change.
class ClipSlots {
  public:
    static constexpr int slotCount = 4;
    using Slots = std::array<std::optional<BroadcastClip>, slotCount>;

    struct Dependencies {
        Executor& main;
        WorkerPool& workers;
        EngineControl& engine;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const ProgramControl& program;
        ContentControls& content;
        std::filesystem::path recordingRoot;
        // Unset, no panel opens.
        std::shared_ptr<FileChooser> fileChooser = nullptr;
    };

    explicit ClipSlots(Dependencies dependencies);
    ~ClipSlots();
    ClipSlots(const ClipSlots&) = delete;
    ClipSlots& operator=(const ClipSlots&) = delete;

    const Published<Slots>& clipSlots() const { return clipSlots_; }
    // The slots whose import is under way.
    const Published<std::set<int>>& clipImports() const { return clipImports_; }
    // Names the current set of slots: an import that finds it renewed fills nothing.
    const Uuid& clipSlotRevision() const { return clipSlotRevision_; }

    bool canPlayClip(int slot) const;
    void toggleClip(int slot);
    // Imports the file into the slot; the slot keeps its clip until the new one is ready.
    void loadClip(const std::filesystem::path& file, int slot);
    // Opens the panel for an image, movie or sound file, and imports the one chosen.
    void chooseClipFile(int slot);
    // Empties the slot; the clip's file stays.
    void removeClip(int slot);
    // Forgets every slot and import, and stops the clip playout.
    void reset();

  private:
    Uuid clipSlotRevision_ = Uuid::random();

    static bool isSlot(int slot) { return slot >= 0 && slot < slotCount; }
    bool isBusy(int slot) const;
    bool replayActive() const;
    void importChecked(std::filesystem::path file, int slot, Uuid revision);
    void finishImport(int slot, Uuid revision, std::optional<BroadcastClip> clip);

    Published<Slots, ClipSlots> clipSlots_;
    Published<std::set<int>, ClipSlots> clipImports_;
    Dependencies deps_;
    // Held weakly by imports under way, so that a late result for a gone part writes nothing.
    std::shared_ptr<ClipSlots> self_;
};

}  // namespace quelvo
