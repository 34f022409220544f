#pragma once

#include <filesystem>
#include <string>

namespace quelvo::peers {

// A fresh folder for one test, removed with everything in it when the test ends. `base` picks
// the file system (the system's temporary folder by default).
class TemporaryFolder {
  public:
    explicit TemporaryFolder(
        const std::filesystem::path& base = std::filesystem::temp_directory_path());
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    // The whole content of the file `name`.
    std::string read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace quelvo::peers
