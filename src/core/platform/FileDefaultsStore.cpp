/*
 * Backs the settings store with a JSON file, read at construction and on reload and rewritten
 * whole by each persist. Content that is not a JSON object is renamed aside before the store goes
 * on empty, so a later write cannot replace it.
 */
#include "platform/FileDefaultsStore.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <string>

#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/UserFolders.hpp"

namespace quelvo {

FileDefaultsStore::FileDefaultsStore(std::filesystem::path file) : file_(std::move(file)) {
    replaceValues(readFile());
}

std::filesystem::path FileDefaultsStore::standardPath() {
    return UserFolders::configFolder() / "zorvanta-quelvo" / "defaults.json";
}

void FileDefaultsStore::reload() {
    replaceValues(readFile());
}

void FileDefaultsStore::persist(const nlohmann::json& values) {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) throw FileError("create the folder", file_.parent_path(), error.value());
    // Mode 0600 leaves the settings readable and writable by their owner alone.
    AtomicFile::write(file_, values.dump(2) + "\n", 0600);
}

nlohmann::json FileDefaultsStore::readFile() {
    const std::optional<std::string> bytes = AtomicFile::read(file_);
    if (!bytes) return nlohmann::json::object();
    // With exceptions off, malformed text yields a discarded value, handled below like valid JSON
    // that is not an object.
    nlohmann::json values = nlohmann::json::parse(*bytes, nullptr, false);
    if (values.is_discarded() || !values.is_object()) {
        keptDamaged_ = keepDamagedFile();
        return nlohmann::json::object();
    }
    return values;
}

// Renames the damaged file to the first free name "<file>.damaged", "<file>.damaged-2", ...
std::filesystem::path FileDefaultsStore::keepDamagedFile() {
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::filesystem::path kept = file_;
        kept += attempt == 1 ? ".damaged" : ".damaged-" + std::to_string(attempt);
        // RENAME_NOREPLACE makes checking and renaming one step, so an earlier kept file is never
        // overwritten. If ".damaged" and ".damaged-2" exist, the third attempt takes ".damaged-3";
        // errors other than a taken name end the search.
        if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
            return kept;
        }
        if (errno != EEXIST) throw FileError("keep aside the damaged settings file", file_, errno);
    }
    throw FileError("keep aside the damaged settings file", file_, EEXIST);
}

}  // namespace quelvo
