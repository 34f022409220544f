#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonError.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// The one strict way to read JSON. A document is refused whole when it is longer than its
// byte limit, is not valid JSON (ill-formed UTF-8 included, numbers beyond a double's range),
// repeats a key in any object, nests deeper than maxJsonDepth, or has the wrong kind at the top.
// Values are then read with exact types: a string is no number, 1.5 and 1e2 are no integers,
// integers must fit the requested type. Every failure throws JsonError naming the path of the
// value.
//
// A required key must be present and not null; an optional key that is absent or null reads
// as nothing. Keys that the reader does not ask for are ignored unless refuseUnknownKeys()
// says which keys a document may hold.

// Objects and arrays nested deeper than this refuse the document.
inline constexpr std::size_t maxJsonDepth = 512;

// How the names a reader asks for map to the keys on the wire.
enum class JsonKeys {
    asWritten,
    // Wire keys in snake_case are read by camelCase names: "home_team" answers "homeTeam"
    // (the first word as written, later words with an upper-case first letter).
    snakeCase,
};

class JsonNode;
class JsonObjectReader;
class JsonArrayReader;

// How a value of type T is read from a node; specialise it for a record to read it with
// required<T>() and optional<T>() as well.
template <class T>
struct JsonDecode;

namespace detail {
struct JsonDocument;
}

// One value of a document, with its path.
class JsonNode {
  public:
    template <class T>
    T as() const {
        return JsonDecode<T>::decode(*this);
    }

    // An integer number (no fraction, no exponent) within [minimum, maximum].
    template <std::integral T>
    T integer(T minimum = std::numeric_limits<T>::min(),
              T maximum = std::numeric_limits<T>::max()) const;

    JsonObjectReader object() const;
    JsonArrayReader array() const;
    // A string holding canonical padded standard Base64.
    Bytes base64() const;

    bool isNull() const { return value_->is_null(); }
    const nlohmann::json& value() const { return *value_; }
    const std::string& path() const { return path_; }

    // For decoders of records: refuses this value with a problem such as "is not a colour".
    [[noreturn]] void fail(std::string problem) const;

  private:
    friend class JsonObjectReader;
    friend class JsonArrayReader;
    friend JsonNode parseJson(std::string_view, std::size_t, JsonKeys);

    JsonNode(std::shared_ptr<const detail::JsonDocument> document, const nlohmann::json* value,
             std::string path)
        : document_(std::move(document)), value_(value), path_(std::move(path)) {}

    std::shared_ptr<const detail::JsonDocument> document_;
    const nlohmann::json* value_;
    std::string path_;
};

class JsonObjectReader {
  public:
    // Present and not null.
    bool contains(std::string_view name) const;

    // The value under the key; throws when it is absent or null.
    JsonNode field(std::string_view name) const;
    // Nothing when the key is absent or null.
    std::optional<JsonNode> optionalField(std::string_view name) const;

    template <class T>
    T required(std::string_view name) const {
        return field(name).as<T>();
    }

    template <class T>
    std::optional<T> optional(std::string_view name) const {
        auto node = optionalField(name);
        if (!node) return std::nullopt;
        return node->as<T>();
    }

    // Every key as written with its value, in key order, for objects used as dictionaries.
    std::vector<std::pair<std::string, JsonNode>> entries() const;

    // Refuses the document when the object holds a key whose name is not in `known`.
    void refuseUnknownKeys(std::initializer_list<std::string_view> known) const;

    const std::string& path() const { return node_.path(); }

  private:
    friend class JsonNode;
    explicit JsonObjectReader(JsonNode node);

    const nlohmann::json* find(std::string_view name) const;
    std::string childPath(std::string_view name) const;

    JsonNode node_;
    // With snake_case keys: the camelCase name of each wire key.
    std::map<std::string, std::string, std::less<>> wireKeys_;
};

class JsonArrayReader {
  public:
    std::size_t size() const { return node_.value().size(); }
    JsonNode at(std::size_t index) const;

    template <class T>
    std::vector<T> elements() const {
        std::vector<T> out;
        out.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) out.push_back(at(i).as<T>());
        return out;
    }

    const std::string& path() const { return node_.path(); }

  private:
    friend class JsonNode;
    explicit JsonArrayReader(JsonNode node) : node_(std::move(node)) {}

    JsonNode node_;
};

// The whole document as one value, whatever its kind.
JsonNode parseJson(std::string_view text, std::size_t maxBytes,
                   JsonKeys keys = JsonKeys::asWritten);
JsonObjectReader parseJsonObject(std::string_view text, std::size_t maxBytes,
                                 JsonKeys keys = JsonKeys::asWritten);
JsonArrayReader parseJsonArray(std::string_view text, std::size_t maxBytes,
                               JsonKeys keys = JsonKeys::asWritten);

// A document read as a record that has a JsonDecode.
template <class T>
T decodeJson(std::string_view text, std::size_t maxBytes, JsonKeys keys = JsonKeys::asWritten) {
    return parseJson(text, maxBytes, keys).as<T>();
}

template <std::integral T>
T JsonNode::integer(T minimum, T maximum) const {
    if (value_->is_boolean() || !value_->is_number_integer()) fail("is not an integer");
    const bool inRange = value_->is_number_unsigned()
                             ? std::cmp_greater_equal(value_->get<std::uint64_t>(), minimum) &&
                                   std::cmp_less_equal(value_->get<std::uint64_t>(), maximum)
                             : std::cmp_greater_equal(value_->get<std::int64_t>(), minimum) &&
                                   std::cmp_less_equal(value_->get<std::int64_t>(), maximum);
    if (!inRange) {
        fail("is out of range (" + std::to_string(minimum) + " to " + std::to_string(maximum) +
             ")");
    }
    return value_->is_number_unsigned() ? static_cast<T>(value_->get<std::uint64_t>())
                                        : static_cast<T>(value_->get<std::int64_t>());
}

template <>
struct JsonDecode<std::string> {
    static std::string decode(const JsonNode& node);
};

template <>
struct JsonDecode<bool> {
    static bool decode(const JsonNode& node);
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonDecode<T> {
    static T decode(const JsonNode& node) { return node.integer<T>(); }
};

// Any number, integer or not.
template <>
struct JsonDecode<double> {
    static double decode(const JsonNode& node);
};

// An internet date-time in whole seconds ("2026-12-31T01:23:45Z", or with a numeric offset).
template <>
struct JsonDecode<SystemTime> {
    static SystemTime decode(const JsonNode& node);
};

// 8-4-4-4-12 hexadecimal digits in either case.
template <>
struct JsonDecode<Uuid> {
    static Uuid decode(const JsonNode& node);
};

template <>
struct JsonDecode<Secret> {
    static Secret decode(const JsonNode& node);
};

template <>
struct JsonDecode<JsonObjectReader> {
    static JsonObjectReader decode(const JsonNode& node) { return node.object(); }
};

template <>
struct JsonDecode<JsonArrayReader> {
    static JsonArrayReader decode(const JsonNode& node) { return node.array(); }
};

template <class T>
struct JsonDecode<std::vector<T>> {
    static std::vector<T> decode(const JsonNode& node) { return node.array().elements<T>(); }
};

// An object used as a dictionary: its keys are data, taken as written whatever the key style.
template <class T>
struct JsonDecode<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const JsonNode& node) {
        std::map<std::string, T> out;
        for (auto& [key, value] : node.object().entries()) out.emplace(key, value.template as<T>());
        return out;
    }
};

}  // namespace quelvo
