#pragma once

namespace quelvo {

class InfoDictionary;

// What the program's info dictionary switches on in this build.
struct BuildFeatures {
    // Locally set-up broadcasts ("QuelvoAdHocEnabled", on unless switched off).
    bool adHoc = true;
    // The embedded scorekeeper ("QuelvoEmbeddedScoringEnabled").
    bool embeddedScoring = false;
    // A build that only shows the window's layout ("QuelvoLayoutPreviewOnly").
    bool layoutPreview = false;

    static BuildFeatures of(const InfoDictionary& info);
};

}  // namespace quelvo
