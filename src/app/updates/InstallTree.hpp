#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelvo {

// The installed program's folder ("bin/", "share/zorvanta-quelvo/", …) and the places beside it
// where an update is downloaded and staged. Staging beside it keeps the switch a rename on one
// file system: the folder at the install path is always one whole tree, the old or the new.
class InstallTree {
  public:
    explicit InstallTree(std::filesystem::path root);

    // The tree of the program at `executable` when it sits in a "bin" folder of one.
    static std::optional<InstallTree> ofExecutable(const std::filesystem::path& executable);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path staged() const;
    std::filesystem::path download() const;
    std::filesystem::path executable() const { return root_ / "bin" / "zorvanta-quelvo"; }

    // Removes what an installation cut short left beside the tree.
    void clearLeftovers() const;
    // Unpacks the gzip tar `archive` into the staging folder and syncs it to disk, with no
    // set-id bits and no writes for group or others; throws UpdateError (archiveInvalid) for
    // members outside the folder, links that are not symbolic, symbolic links that are absolute
    // or lead out of the folder, devices, or an archive without the program.
    void unpack(const std::filesystem::path& archive) const;
    // Exchanges the staged tree with the installed one in one rename, then removes the old one;
    // throws UpdateError (installFailed) and leaves the installed tree when it cannot.
    void switchIn() const;

  private:
    std::filesystem::path beside(const char* suffix) const;

    std::filesystem::path root_;
};

// Replaces this process with `executable`, given `arguments` (the first is the program name);
// returns only by throwing UpdateError (relaunchFailed).
[[noreturn]] void relaunchProcess(const std::filesystem::path& executable,
                                  const std::vector<std::string>& arguments);

}  // namespace quelvo
