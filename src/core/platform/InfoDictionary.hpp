#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/TypedValue.hpp"

namespace quelvo {

// The build's switches and settings ("Info.json", installed with the program): a read-only
// dictionary where a value of another type than the one asked for counts as absent.
class InfoDictionary {
  public:
    // The empty dictionary: every key absent.
    InfoDictionary() = default;
    // `object` must be a JSON object (std::invalid_argument otherwise).
    explicit InfoDictionary(nlohmann::json object);

    // Reads the dictionary at `file`; a missing file gives the empty dictionary. A file that is
    // not a JSON object throws FileError.
    static InfoDictionary read(const std::filesystem::path& file);
    // The Info.json that belongs to the running program: share/zorvanta-quelvo/Info.json in the
    // nearest folder above the executable that has one (the install prefix, or the build tree).
    static std::filesystem::path installedPath();
    static InfoDictionary installed() { return read(installedPath()); }

    bool empty() const { return object_.empty(); }
    bool contains(const std::string& key) const { return object_.contains(key); }
    // Every key, whatever its value, in key order.
    std::vector<std::string> keys() const;

    std::optional<bool> boolean(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<StringArray> stringArray(const std::string& key) const;
    std::optional<StringDictionary> stringDictionary(const std::string& key) const;
    std::optional<InfoDictionary> dictionary(const std::string& key) const;
    // An array all of whose elements are dictionaries.
    std::optional<std::vector<InfoDictionary>> dictionaryArray(const std::string& key) const;

  private:
    const nlohmann::json* find(const std::string& key) const;

    nlohmann::json object_ = nlohmann::json::object();
};

}  // namespace quelvo
