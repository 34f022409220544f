#pragma once

#include <filesystem>

namespace quelvo {

// The private folder of one highlight playlist: "QuelvoHighlights-<UUID>", made with mode 0700
// under a per-user root that only this user can enter, and never an existing folder. Destroying
// it removes it with everything in it (errors ignored), so whoever holds it last removes it.
class HighlightFolder {
  public:
    // Under `root`, which is made 0700 when missing and must be this user's own folder, not a
    // link, open to no one else. Throws FileError.
    explicit HighlightFolder(const std::filesystem::path& root = standardRoot());
    ~HighlightFolder();
    HighlightFolder(const HighlightFolder&) = delete;
    HighlightFolder& operator=(const HighlightFolder&) = delete;

    // "zorvanta-quelvo-<uid>" in the system's temporary folder.
    static std::filesystem::path standardRoot();

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace quelvo
