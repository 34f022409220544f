#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/Executor.hpp"
#include "replays/BroadcastClip.hpp"

namespace quelvo {

// Prepares a dropped file for a clip slot on a queue of its own: a JPEG or PNG becomes a
// program still, a movie a program-format video with the sound that plays with its picture, and
// a sound file an M4A of its first sound track. Movies and sound are opened only by the demuxers
// of QuickTime, MP4, WAV and MP3 files, and only as local files.
class BroadcastClipImporter final : public BroadcastClipPreparer {
  public:
    static constexpr const char* queueLabel = "quelvo.clip.import";
    static constexpr std::uintmax_t maximumBytes = 157'286'400;
    static constexpr double maximumSeconds = 30;

    BroadcastClipImporter();
    explicit BroadcastClipImporter(std::shared_ptr<Executor> queue);

    // `completion` is called on the importer's queue.
    void prepare(const std::filesystem::path& source, const std::filesystem::path& folder,
                 Completion completion) override;

    // The same on the caller's thread; throws QuelvoError with the operator's text, or the file
    // system's and the importer's errors unchanged.
    static BroadcastClip convert(const std::filesystem::path& source,
                                 const std::filesystem::path& folder);

  private:
    std::shared_ptr<Executor> queue_;
};

}  // namespace quelvo
