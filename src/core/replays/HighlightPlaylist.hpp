#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"
#include "replays/HighlightFolder.hpp"
#include "replays/PlaylistDownload.hpp"

namespace quelvo {

// A prepared highlight playlist: program-format movies in a private folder that stays as long
// as any copy of the playlist does. Never changed once made, so the model and the engine may
// both hold it.
struct HighlightPlaylist {
    struct Clip {
        std::string title;
        std::filesystem::path url;
        double duration = 0;
    };

    // What a preparation fetches and converts with.
    struct Preparation {
        HttpsTransport& transport;
        // Where the preparing task runs; transfers complete here.
        Executor& executor;
        // Copies and conversions block a worker of their own.
        WorkerPool& pool;
        std::filesystem::path root = HighlightFolder::standardRoot();
        PlaylistDownload::Deadlines deadlines = {};
    };

    static constexpr std::int64_t maximumClipBytes = 157'286'400;
    static constexpr std::int64_t maximumTotalBytes = 524'288'000;
    static constexpr std::size_t mostLocalFiles = 20;

    std::string title;
    std::vector<Clip> clips;
    int skipped = 0;
    std::shared_ptr<const HighlightFolder> folder;

    // From the manifest at `manifestURL`, or else from 1 to 20 local files. Entries that cannot
    // be prepared are skipped and counted; the whole preparation fails (leaving no folder) when
    // the source is refused, nothing could be prepared, the sources grow above 500 MB, or the
    // task is stopped (TaskCancelled).
    static Task<HighlightPlaylist> prepare(Preparation parts,
                                           std::optional<std::string> manifestURL,
                                           std::vector<std::filesystem::path> localFiles);
};

}  // namespace quelvo
