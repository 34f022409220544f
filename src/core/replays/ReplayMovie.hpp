#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "replays/ReplayOptions.hpp"

namespace quelvo {

// One all-intra H.264 picture of the replay ring (Annex B, no parameter sets) and its tick.
struct ReplayFrame {
    std::shared_ptr<const std::vector<std::uint8_t>> sample;
    std::int64_t tick = 0;
};

// A replay movie and its description, written into a folder: the window's encoded pictures
// passed through unchanged with new time stamps, one movie time unit per program tick, so the
// speed comes from the timescale alone.
class ReplayMovie {
  public:
    // How long the disk may take to accept the next part of the movie, and to finish it.
    struct Deadlines {
        std::chrono::milliseconds storage{5000};
        std::chrono::milliseconds completion{15000};
    };

    // Writes "Replay-<UUID>.mov" under a hidden temporary name, syncs and renames it, then its
    // ".json" description; returns the movie's path. Throws QuelvoError with the save messages,
    // or the file system's error unchanged; no temporary file is left on any path.
    static std::filesystem::path save(const std::vector<ReplayFrame>& frames,
                                      const std::vector<std::uint8_t>& parameterSets,
                                      std::int64_t start, const std::filesystem::path& folder,
                                      ReplayOptions options, Deadlines deadlines);

    // The pretty, key-sorted JSON that describes a replay of `options` from tick `start`.
    static std::string description(std::int64_t start, ReplayOptions options);
};

}  // namespace quelvo
