#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvo {

using StringDictionary = std::map<std::string, std::string>;
using StringArray = std::vector<std::string>;

// Reads of a stored setting where a value of another type counts as absent, never as a
// conversion: "1" is not a number, 1 is not a Boolean, 1.5 is not an integer.
namespace typed {

std::optional<bool> boolean(const nlohmann::json& value);
// Whole numbers that fit a signed 64-bit integer.
std::optional<std::int64_t> integer(const nlohmann::json& value);
// Any number: an integer is a double whose fraction is zero.
std::optional<double> real(const nlohmann::json& value);
std::optional<std::string> string(const nlohmann::json& value);
// An object all of whose values are strings.
std::optional<StringDictionary> stringDictionary(const nlohmann::json& value);
// An array all of whose elements are strings.
std::optional<StringArray> stringArray(const nlohmann::json& value);

// Applies one of the reads above to a value that may be missing.
template <typename Read>
auto ifPresent(const nlohmann::json* value, Read read) -> decltype(read(*value)) {
    if (value == nullptr) return std::nullopt;
    return read(*value);
}

}  // namespace typed
}  // namespace quelvo
