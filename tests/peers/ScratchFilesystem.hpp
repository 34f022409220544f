#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quelvo::peers {

// A small file system of its own that a test mounts (this needs the right to mount; `make`
// gives nothing where it is refused, with the reason in `refusal`). Unmounted, with its
// content, when the object goes.
class ScratchFilesystem {
  public:
    // A tmpfs of `bytes`: to fill a disk.
    static std::optional<ScratchFilesystem> tmpfs(std::uint64_t bytes, std::string& refusal);
    // An ext4 file system in an image file on a loop device: it can be frozen, so that every
    // write to it stalls as on a hung disk.
    static std::optional<ScratchFilesystem> ext4(std::uint64_t bytes, std::string& refusal);

    ScratchFilesystem(ScratchFilesystem&& other) noexcept;
    ScratchFilesystem& operator=(ScratchFilesystem&&) = delete;
    ~ScratchFilesystem();

    const std::filesystem::path& path() const { return mountPoint_; }

    // Stalls (freeze) and releases (thaw) every write; ext4 only.
    void freeze();
    void thaw();

  private:
    ScratchFilesystem(std::filesystem::path mountPoint, std::filesystem::path image);

    std::filesystem::path mountPoint_;
    std::filesystem::path image_;
    bool frozen_ = false;
};

}  // namespace quelvo::peers
