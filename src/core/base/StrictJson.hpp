/*
 * Converts single JSON fields to C++ types and throws StrictJsonError where the stored kind or
 * range does not fit. The keyed readers check that the container is an object, look the key up and
 * hand the field to one shared converter.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace quelvo {

// Reading JSON values with exact types: a missing required key, a wrong type or an integer
// out of range is an error, never a silent conversion.
class StrictJsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace StrictJson {

// An accepted field returns from its branch; everything else falls through to the throw. The bool
// test comes first because bool also satisfies is_unsigned_v. Floating-point targets take integers
// too, but 3.0 is refused for an integer target.
template <typename T>
T value(const nlohmann::json& field, const std::string& key) {
    if constexpr (std::is_same_v<T, bool>) {
        if (field.is_boolean()) return field.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (field.is_string()) return field.get<std::string>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (field.is_number()) return field.get<T>();
    } else if constexpr (std::is_unsigned_v<T>) {
        if (field.is_number_unsigned()) {
            const auto raw = field.get<std::uint64_t>();
            // 300 read as uint8_t fails 300 <= 255 and reaches the throw.
            if (raw <= std::numeric_limits<T>::max()) return static_cast<T>(raw);
        }
    } else if constexpr (std::is_integral_v<T>) {
        // is_number_integer is also true for unsigned values, so they are tested first; a value
        // above the int64_t maximum is then compared without wrapping negative.
        if (field.is_number_unsigned()) {
            const auto raw = field.get<std::uint64_t>();
            if (raw <= std::uint64_t(std::numeric_limits<T>::max())) return static_cast<T>(raw);
        } else if (field.is_number_integer()) {
            const auto raw = field.get<std::int64_t>();
            if (raw >= std::numeric_limits<T>::min() && raw <= std::numeric_limits<T>::max()) {
                return static_cast<T>(raw);
            }
        }
    }
    throw StrictJsonError("Invalid value for \"" + key + "\"");
}

inline const nlohmann::json& object(const nlohmann::json& json) {
    // find on an array or number would just report the key as absent, so a wrong container is
    // stopped here.
    if (!json.is_object()) throw StrictJsonError("Expected a JSON object");
    return json;
}

template <typename T>
T required(const nlohmann::json& json, const std::string& key) {
    const auto found = object(json).find(key);
    if (found == json.end()) throw StrictJsonError("Missing \"" + key + "\"");
    return value<T>(*found, key);
}

// Absent when the key is missing or null.
template <typename T>
std::optional<T> optional(const nlohmann::json& json, const std::string& key) {
    const auto found = object(json).find(key);
    if (found == json.end() || found->is_null()) return std::nullopt;
    return value<T>(*found, key);
}

}  // namespace StrictJson

}  // namespace quelvo
