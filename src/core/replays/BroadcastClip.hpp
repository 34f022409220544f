#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace quelvo {

// An imported clip ready for playout.
struct BroadcastClip {
    enum class Kind { image, video, audio };

    std::filesystem::path url;
    std::string title;
    Kind kind = Kind::image;
    double duration = 0;

    bool operator==(const BroadcastClip&) const = default;
};

// Copies (or converts) a dropped file into the clip folder; failures carry a QuelvoError.
class BroadcastClipPreparer {
  public:
    using Completion = std::function<void(std::exception_ptr error, BroadcastClip clip)>;

    virtual ~BroadcastClipPreparer() = default;
    virtual void prepare(const std::filesystem::path& source, const std::filesystem::path& folder,
                         Completion completion) = 0;
};

}  // namespace quelvo
