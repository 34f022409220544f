#pragma once

#include <exception>
#include <filesystem>
#include <functional>

namespace quelvo {

// Turns a dropped image or short video into a replay clip in the session's folder.
class ReplayImport {
  public:
    struct Prepared {
        std::filesystem::path file;
        double duration = 0;
        bool isStill = false;
    };
    // A failure carries a QuelvoError with the operator's text; `prepared` is then unset.
    using Completion = std::function<void(std::exception_ptr error, Prepared prepared)>;

    virtual ~ReplayImport() = default;

    virtual void prepare(const std::filesystem::path& source, const std::filesystem::path& folder,
                         bool highlight, Completion completion) = 0;
};

}  // namespace quelvo
