#pragma once

#include <filesystem>
#include <memory>

#include "platform/Executor.hpp"
#include "replays/ReplayImport.hpp"

namespace quelvo {

// Converts dropped movies and pictures into program-format clips on a queue of its own: movies
// into 1280x720, 30 frames per second, upright and fitted on black; JPEG and PNG pictures (for
// replays) into stills. Only QuickTime and MP4 files are opened, and only as local files, so a
// file of another kind named ".mov" never opens other files or addresses.
class ReplayImporter final : public ReplayImport {
  public:
    static constexpr const char* queueLabel = "quelvo.replay.import";
    static constexpr double replayLimitSeconds = 30;
    static constexpr double highlightLimitSeconds = 60;

    ReplayImporter();
    explicit ReplayImporter(std::shared_ptr<Executor> queue);

    // `completion` is called on the importer's queue.
    void prepare(const std::filesystem::path& source, const std::filesystem::path& folder,
                 bool highlight, Completion completion) override;

    // The same conversion on the caller's thread; throws QuelvoError with the operator's text,
    // or the file system's error unchanged.
    static Prepared convert(const std::filesystem::path& source,
                            const std::filesystem::path& folder, bool highlight);

  private:
    std::shared_ptr<Executor> queue_;
};

}  // namespace quelvo
