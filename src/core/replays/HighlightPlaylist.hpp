#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvo {

// A prepared highlight playlist in its temporary folder.
struct HighlightPlaylist {
    struct Clip {
        std::string title;
        std::filesystem::path url;
        double duration = 0;
    };

    std::string title;
    std::vector<Clip> clips;
    int skipped = 0;
    std::filesystem::path folder;
};

}  // namespace quelvo
