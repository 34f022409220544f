#pragma once

#include <filesystem>
#include <optional>

#include "platform/DefaultsStore.hpp"

namespace quelvo {

// Settings kept in one JSON object file, replaced atomically on every change. A file that cannot
// be read as such an object is kept aside under a new name (never overwritten) and the settings
// start empty. Throws FileError when the file cannot be read, kept aside or written.
class FileDefaultsStore final : public DefaultsStore {
  public:
    explicit FileDefaultsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/zorvanta-quelvo/defaults.json (~/.config when the variable is unset).
    static std::filesystem::path standardPath();

    // Reads the file again, for changes another process made; emits `changed` for each key whose
    // value differs.
    void reload();

    const std::filesystem::path& file() const { return file_; }
    // Where the last damaged file was kept, if one was found.
    const std::optional<std::filesystem::path>& keptDamagedFile() const { return keptDamaged_; }

  protected:
    void persist(const nlohmann::json& values) override;

  private:
    nlohmann::json readFile();
    std::filesystem::path keepDamagedFile();

    std::filesystem::path file_;
    std::optional<std::filesystem::path> keptDamaged_;
};

}  // namespace quelvo
