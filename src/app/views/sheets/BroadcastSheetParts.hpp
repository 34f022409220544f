#pragma once

namespace quelvo {

class BroadcastState;
class GameLoading;
class OutputControl;
class PreflightChecks;
class ProgramControl;
class YouTubeControl;

// What a sheet about the loaded broadcast reads: the broadcast itself, the program and its
// output, the loading of a game, the checks and the YouTube control. The sheet watches them all,
// as any of them may change what it offers.
struct BroadcastSheetParts {
    const BroadcastState& broadcast;
    const ProgramControl& program;
    const OutputControl& output;
    const GameLoading& loading;
    const PreflightChecks& checks;
    const YouTubeControl& youtube;
};

}  // namespace quelvo
