/*
 * Parses JSON text into a shared, read-only document and gives checked access to it through nodes
 * and object and array readers. A callback watches the parser for repeated keys and deep nesting;
 * afterwards each node carries its path, so that a missing, null or mistyped value is reported as
 * a JsonError saying where it stands. With snake_case documents callers ask by camelCase names,
 * and the object reader maps these to the keys as written, which the error paths show.
 */
#include "base/JsonReader.hpp"

#include <cctype>
#include <set>

namespace quelvo {

namespace detail {

// The parsed tree and the key style chosen for it. Nodes carry raw pointers into `root`, so it
// must neither change nor go away while they are in use; hence the shared pointer to const that
// parseDocument() returns.
struct JsonDocument {
    nlohmann::json root;
    JsonKeys keys;
};

}  // namespace detail

namespace {

using Json = nlohmann::json;

std::string memberPath(const std::string& parent, std::string_view key) {
    return parent + "." + std::string(key);
}

std::string elementPath(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

// "home_team" -> "homeTeam": the first word as written, every later word with its first letter
// upper-cased and the rest lower-cased; leading and trailing underscores stay.
std::string camelName(std::string_view key) {
    const std::size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos) return std::string(key);
    const std::size_t last = key.find_last_not_of('_');
    const std::string_view core = key.substr(first, last - first + 1);
    // A name without inner underscores is returned untouched, so "homeTeam" keeps its capital; the
    // loop below would lower-case it.
    if (core.find('_') == std::string_view::npos) return std::string(key);

    std::string out(key.substr(0, first));
    bool firstWord = true;
    std::size_t at = 0;
    while (at < core.size()) {
        const std::size_t end = std::min(core.find('_', at), core.size());
        // A doubled underscore yields an empty word, which is skipped: "home__team" also becomes
        // "homeTeam".
        if (end > at) {
            std::string word(core.substr(at, end - at));
            for (std::size_t i = 0; i < word.size(); ++i) {
                // toupper() and tolower() are undefined for negative values, which a plain char
                // may hold for non-ASCII bytes.
                const auto c = static_cast<unsigned char>(word[i]);
                word[i] =
                    static_cast<char>(!firstWord && i == 0 ? std::toupper(c) : std::tolower(c));
            }
            out += word;
            firstWord = false;
        }
        at = end + 1;
    }
    out += key.substr(last + 1);
    return out;
}

// Where the parser is inside the document, to refuse a repeated key or too deep a nesting with
// its path. A frame keeps only its own step from its parent, so that opening a level costs the
// same at any depth; the whole path is joined only for an error.
struct ParseFrame {
    bool isArray = false;
    // Such as ".segments" or "[2]"; empty for the outermost value.
    std::string step;
    std::set<std::string, std::less<>> keys;
    // The key whose value comes next, needed when that value opens an object or array.
    std::string lastKey;
    // The index the next element will get; stays 0 in an object.
    std::size_t nextIndex = 0;
};

// Parser callback with one frame for each object or array still open. Repeated keys must be caught
// during the parse, because the finished tree holds each key just once. The frames belong to a
// single parse, so each one needs a new guard.
class DuplicateKeyGuard {
  public:
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                open(event == Json::parse_event_t::array_start);
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                frames_.pop_back();
                break;
            case Json::parse_event_t::key: {
                ParseFrame& frame = frames_.back();
                const auto& key = parsed.get_ref<const std::string&>();
                if (!frame.keys.insert(key).second) {
                    // JsonError is no nlohmann exception, so it passes the catch in
                    // parseDocument() and keeps this path.
                    throw JsonError(memberPath(path(), key), "appears more than once");
                }
                frame.lastKey = key;
                break;
            }
            case Json::parse_event_t::value:
                // Only plain values are counted here; objects and arrays were counted when they
                // opened. In [7, {}] the 7 moves the index to 1, the object takes step "[1]" and
                // moves it to 2.
                if (!frames_.empty() && frames_.back().isArray) ++frames_.back().nextIndex;
                break;
        }
        // True keeps the value in the tree; the guard refuses by throwing and never filters.
        return true;
    }

  private:
    void open(bool isArray) {
        // Must come before the push, while the last frame is still the parent; the depth error
        // needs the step too.
        std::string step = childStep();
        if (frames_.size() == maxJsonDepth) {
            throw JsonError(path() + step,
                            "is nested deeper than " + std::to_string(maxJsonDepth) + " levels");
        }
        frames_.push_back({isArray, std::move(step), {}, {}, 0});
    }

    // The step to the value that starts now (and counts it, inside an array).
    std::string childStep() {
        if (frames_.empty()) return "";
        ParseFrame& parent = frames_.back();
        if (parent.isArray) return elementPath("", parent.nextIndex++);
        return memberPath("", parent.lastKey);
    }

    std::string path() const {
        std::string out = "$";
        for (const ParseFrame& frame : frames_) out += frame.step;
        return out;
    }

    std::vector<ParseFrame> frames_;
};

std::shared_ptr<const detail::JsonDocument> parseDocument(std::string_view text,
                                                          std::size_t maxBytes, JsonKeys keys) {
    // Checked first, so that no tree is built for an oversized text.
    if (text.size() > maxBytes) {
        throw JsonError("$", "is longer than " + std::to_string(maxBytes) + " bytes");
    }
    auto document = std::make_shared<detail::JsonDocument>();
    document->keys = keys;
    try {
        document->root = Json::parse(text.begin(), text.end(), DuplicateKeyGuard{});
    } catch (const Json::exception& error) {
        // Parse errors and numbers beyond the range of a double ("1e999") alike.
        throw JsonError("$", std::string("is not valid JSON (") + error.what() + ")");
    }
    return document;
}

}  // namespace

void JsonNode::fail(std::string problem) const {
    throw JsonError(path_, std::move(problem));
}

JsonObjectReader JsonNode::object() const {
    return JsonObjectReader(*this);
}

JsonArrayReader JsonNode::array() const {
    if (!value_->is_array()) fail("is not an array");
    return JsonArrayReader(*this);
}

Bytes JsonNode::base64() const {
    auto bytes = base64::decode(as<std::string>());
    if (!bytes) fail("is not Base64");
    return std::move(*bytes);
}

JsonObjectReader::JsonObjectReader(JsonNode node) : node_(std::move(node)) {
    if (!node_.value().is_object()) node_.fail("is not an object");
    if (node_.document_->keys != JsonKeys::snakeCase) return;
    for (const auto& [key, value] : node_.value().items()) {
        // "home_team" and "homeTeam" in one object would both answer to "homeTeam", so the second
        // is refused rather than one silently hiding the other.
        if (!wireKeys_.emplace(camelName(key), key).second) {
            throw JsonError(memberPath(path(), key),
                            "is the same name as another key (" + camelName(key) + ")");
        }
    }
}

// Returns null only when the key is absent; a JSON null comes back as a pointer to that null
// value, which lets field() tell "is missing" from "is null".
const nlohmann::json* JsonObjectReader::find(std::string_view name) const {
    std::string_view key = name;
    if (node_.document_->keys == JsonKeys::snakeCase) {
        const auto wire = wireKeys_.find(name);
        if (wire == wireKeys_.end()) return nullptr;
        key = wire->second;
    }
    const auto& object = node_.value();
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Uses the key as the document spells it; a name the document lacks has no such spelling and
// appears as the caller gave it.
std::string JsonObjectReader::childPath(std::string_view name) const {
    if (node_.document_->keys == JsonKeys::snakeCase) {
        const auto wire = wireKeys_.find(name);
        if (wire != wireKeys_.end()) return memberPath(path(), wire->second);
    }
    return memberPath(path(), name);
}

// A null value counts as absent, in line with optionalField().
bool JsonObjectReader::contains(std::string_view name) const {
    const nlohmann::json* value = find(name);
    return value != nullptr && !value->is_null();
}

JsonNode JsonObjectReader::field(std::string_view name) const {
    const nlohmann::json* value = find(name);
    if (value == nullptr) throw JsonError(childPath(name), "is missing");
    if (value->is_null()) throw JsonError(childPath(name), "is null");
    return JsonNode(node_.document_, value, childPath(name));
}

std::optional<JsonNode> JsonObjectReader::optionalField(std::string_view name) const {
    const nlohmann::json* value = find(name);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return JsonNode(node_.document_, value, childPath(name));
}

std::vector<std::pair<std::string, JsonNode>> JsonObjectReader::entries() const {
    std::vector<std::pair<std::string, JsonNode>> out;
    for (const auto& [key, value] : node_.value().items()) {
        // Keys and paths stay as written even in snake_case documents, and null values are
        // included. `value` refers to the element in the tree, so its address outlives the loop.
        out.emplace_back(key, JsonNode(node_.document_, &value, memberPath(path(), key)));
    }
    return out;
}

void JsonObjectReader::refuseUnknownKeys(std::initializer_list<std::string_view> known) const {
    const bool snake = node_.document_->keys == JsonKeys::snakeCase;
    for (const auto& [key, value] : node_.value().items()) {
        // `known` is compared in the form find() takes, camelCase for snake_case documents, while
        // the error shows the key as written.
        const std::string name = snake ? camelName(key) : key;
        bool isKnown = false;
        for (std::string_view candidate : known) isKnown = isKnown || candidate == name;
        if (!isKnown) throw JsonError(memberPath(path(), key), "is not a known key");
    }
}

JsonNode JsonArrayReader::at(std::size_t index) const {
    // Checked here because operator[] on a const JSON array does no bounds check of its own.
    if (index >= size()) {
        throw JsonError(elementPath(path(), index), "is beyond the end of the array");
    }
    return JsonNode(node_.document_, &node_.value()[index], elementPath(path(), index));
}

JsonNode parseJson(std::string_view text, std::size_t maxBytes, JsonKeys keys) {
    auto document = parseDocument(text, maxBytes, keys);
    return JsonNode(document, &document->root, "$");
}

JsonObjectReader parseJsonObject(std::string_view text, std::size_t maxBytes, JsonKeys keys) {
    return parseJson(text, maxBytes, keys).object();
}

JsonArrayReader parseJsonArray(std::string_view text, std::size_t maxBytes, JsonKeys keys) {
    return parseJson(text, maxBytes, keys).array();
}

std::string JsonDecode<std::string>::decode(const JsonNode& node) {
    if (!node.value().is_string()) node.fail("is not a string");
    return node.value().get<std::string>();
}

bool JsonDecode<bool>::decode(const JsonNode& node) {
    if (!node.value().is_boolean()) node.fail("is not true or false");
    return node.value().get<bool>();
}

// Integers are accepted too, so 3 reads as 3.0; a number inside a string is refused.
double JsonDecode<double>::decode(const JsonNode& node) {
    if (!node.value().is_number()) node.fail("is not a number");
    return node.value().get<double>();
}

SystemTime JsonDecode<SystemTime>::decode(const JsonNode& node) {
    // Uses the parser's default, which refuses fractional seconds: "2026-03-01T17:30:00.000Z"
    // fails here.
    auto time = parseInternetDate(node.as<std::string>());
    if (!time) node.fail("is not an ISO 8601 date and time");
    return *time;
}

Uuid JsonDecode<Uuid>::decode(const JsonNode& node) {
    auto uuid = Uuid::parse(node.as<std::string>());
    if (!uuid) node.fail("is not a UUID");
    return *uuid;
}

Secret JsonDecode<Secret>::decode(const JsonNode& node) {
    return Secret(node.as<std::string>());
}

}  // namespace quelvo
