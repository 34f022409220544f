#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quelvo {

class BroadcastState;
class ClipSlots;
class ContentControls;
class ProgramControl;
struct EngineStatus;

// What one tile of the media row shows and says: the waiting-screen tile or a clip slot.
struct MediaTileState {
    std::string title;
    std::string subtitle;
    std::string symbol;
    bool active = false;
    bool enabled = false;
    // An image clip's file, whose picture takes the place of symbol and subtitle.
    std::optional<std::filesystem::path> image;
    bool showsMediaKinds = false;
    std::string label;
    std::string value;
    std::string help;

    // What a clip slot's context menu and drops may do.
    bool hasClip = false;
    bool canLoad = false;
    bool canRemove = false;
    bool acceptsDrop = false;

    static MediaTileState waiting(const ProgramControl& program, const BroadcastState& broadcast,
                                  const ContentControls& content);
    static MediaTileState clip(const ProgramControl& program, const BroadcastState& broadcast,
                               const ClipSlots& clips, int slot);
    // The waiting screen is on the picture: on program and no clip holds the picture.
    static bool waitingDisplayed(const EngineStatus& status);
};

}  // namespace quelvo
