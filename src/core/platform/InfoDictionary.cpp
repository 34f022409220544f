/*
 * Finds, parses and queries one JSON object of settings. The path leads from installedPath, which
 * picks a file, through read, which parses it, to the constructor, which rejects a value that is
 * not an object, so that lookups can rely on object_ being one. The typed getters share find and
 * leave the type check to the converters in typed; the two dictionary getters check the type
 * themselves.
 */
#include "platform/InfoDictionary.hpp"

#include <stdexcept>

#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

const std::filesystem::path kInfoPath =
    std::filesystem::path("share") / "zorvanta-quelvo" / "Info.json";

}  // namespace

InfoDictionary::InfoDictionary(nlohmann::json object) : object_(std::move(object)) {
    if (!object_.is_object()) throw std::invalid_argument("An info dictionary must be an object.");
}

InfoDictionary InfoDictionary::read(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = AtomicFile::read(file);
    if (!bytes) return {};
    // With exceptions off, malformed text yields a discarded value, so bad syntax and a wrong
    // top-level type such as [1] end in the same FileError. An empty file is malformed too, unlike
    // a missing one.
    nlohmann::json object = nlohmann::json::parse(*bytes, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        throw FileError("read", file, "it is not a JSON object");
    }
    return InfoDictionary(std::move(object));
}

std::filesystem::path InfoDictionary::installedPath() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path bin = executable.parent_path();
    // Stops at the root, which has no relative path and is not tried itself: for /opt/q/bin/app
    // the folders tried are /opt/q/bin, /opt/q and /opt.
    for (std::filesystem::path folder = bin; folder.has_relative_path();
         folder = folder.parent_path()) {
        if (std::filesystem::is_regular_file(folder / kInfoPath, error)) return folder / kInfoPath;
    }
    // Where an installed program keeps it; reading it then gives the empty dictionary.
    return bin.parent_path() / kInfoPath;
}

// The pointer refers into object_, so it must not outlive this dictionary. A key holding JSON null
// is still found.
const nlohmann::json* InfoDictionary::find(const std::string& key) const {
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
}

std::vector<std::string> InfoDictionary::keys() const {
    std::vector<std::string> result;
    for (const auto& [key, value] : object_.items()) result.push_back(key);
    return result;
}

std::optional<bool> InfoDictionary::boolean(const std::string& key) const {
    return typed::ifPresent(find(key), typed::boolean);
}

std::optional<std::string> InfoDictionary::string(const std::string& key) const {
    return typed::ifPresent(find(key), typed::string);
}

std::optional<std::int64_t> InfoDictionary::integer(const std::string& key) const {
    return typed::ifPresent(find(key), typed::integer);
}

std::optional<StringArray> InfoDictionary::stringArray(const std::string& key) const {
    return typed::ifPresent(find(key), typed::stringArray);
}

std::optional<StringDictionary> InfoDictionary::stringDictionary(const std::string& key) const {
    return typed::ifPresent(find(key), typed::stringDictionary);
}

std::optional<InfoDictionary> InfoDictionary::dictionary(const std::string& key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !value->is_object()) return std::nullopt;
    return InfoDictionary(*value);
}

std::optional<std::vector<InfoDictionary>> InfoDictionary::dictionaryArray(
    const std::string& key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !value->is_array()) return std::nullopt;
    std::vector<InfoDictionary> result;
    // One element of another type makes the whole array absent: [{}, 3] gives nullopt, while []
    // gives an empty vector.
    for (const auto& element : *value) {
        if (!element.is_object()) return std::nullopt;
        result.emplace_back(element);
    }
    return result;
}

}  // namespace quelvo
