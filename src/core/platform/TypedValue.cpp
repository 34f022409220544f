/*
 * Tests the JSON type before each get, because nlohmann's own number conversions are looser:
 * asking 1.5 for an integer would give 1. A mismatch comes back as an empty optional, without an
 * exception.
 */
#include "platform/TypedValue.hpp"

#include <limits>

namespace quelvo::typed {

std::optional<bool> boolean(const nlohmann::json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<std::int64_t> integer(const nlohmann::json& value) {
    // This test comes first because is_number_integer is also true for unsigned values.
    // 9223372036854775807 passes, while 9223372036854775808 is refused here instead of wrapping to
    // a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<double> real(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<std::string> string(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<StringDictionary> stringDictionary(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    StringDictionary result;
    for (const auto& [key, element] : value.items()) {
        // One value of another type rejects the whole object, with no partial result; an empty
        // object gives an empty dictionary, which differs from absent.
        if (!element.is_string()) return std::nullopt;
        result.emplace(key, element.get<std::string>());
    }
    return result;
}

std::optional<StringArray> stringArray(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    StringArray result;
    for (const auto& element : value) {
        if (!element.is_string()) return std::nullopt;
        result.push_back(element.get<std::string>());
    }
    return result;
}

}  // namespace quelvo::typed
