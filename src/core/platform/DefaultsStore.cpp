/*
 * Keeps settings as one JSON object in memory and converts single values on reading. Setters and
 * removal all end in the list form of `store`, which works on a copy, has the subclass persist it,
 * then adopts it and announces the changed keys. Content that comes from outside enters through
 * `replaceValues`, which announces differences but persists nothing.
 */
#include "platform/DefaultsStore.hpp"

#include <cmath>
#include <set>
#include <stdexcept>

namespace quelvo {
std::optional<bool> DefaultsStore::boolValue(const std::string& key) const {
    return typed::ifPresent(find(key), typed::boolean);
}

std::optional<std::int64_t> DefaultsStore::integerValue(const std::string& key) const {
    return typed::ifPresent(find(key), typed::integer);
}

std::optional<double> DefaultsStore::doubleValue(const std::string& key) const {
    return typed::ifPresent(find(key), typed::real);
}

std::optional<std::string> DefaultsStore::stringValue(const std::string& key) const {
    return typed::ifPresent(find(key), typed::string);
}

std::optional<StringDictionary> DefaultsStore::dictionaryValue(const std::string& key) const {
    return typed::ifPresent(find(key), typed::stringDictionary);
}

std::optional<StringArray> DefaultsStore::stringArrayValue(const std::string& key) const {
    return typed::ifPresent(find(key), typed::stringArray);
}

void DefaultsStore::setBool(const std::string& key, bool value) {
    store(key, value);
}

void DefaultsStore::setInteger(const std::string& key, std::int64_t value) {
    store(key, value);
}

void DefaultsStore::setDouble(const std::string& key, double value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("A setting must be a finite number.");
    }
    store(key, value);
}

void DefaultsStore::setString(const std::string& key, const std::string& value) {
    store(key, value);
}

void DefaultsStore::setDictionary(const std::string& key, const StringDictionary& value) {
    store(key, nlohmann::json(value));
}

void DefaultsStore::setStringArray(const std::string& key, const StringArray& value) {
    store(key, nlohmann::json(value));
}

void DefaultsStore::remove(const std::string& key) {
    store(key, std::nullopt);
}

// The pointer leads into `values_` and holds only until the content is next replaced; null means
// the key is absent.
const nlohmann::json* DefaultsStore::find(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &*found;
}

void DefaultsStore::setValues(
    const std::map<std::string, std::variant<bool, std::string>>& values) {
    // Collecting the changes first lets the whole set reach `persist` in one call, so it is kept
    // or refused together.
    std::vector<Change> changes;
    for (const auto& [key, value] : values) {
        changes.emplace_back(key,
                             std::visit([](const auto& v) { return nlohmann::json(v); }, value));
    }
    store(changes);
}

void DefaultsStore::store(const std::string& key, std::optional<nlohmann::json> value) {
    store({{key, std::move(value)}});
}

void DefaultsStore::store(const std::vector<Change>& changes) {
    // Edits go to a copy, so an exception at a later key leaves the current values untouched.
    nlohmann::json updated = values_;
    std::vector<std::string> changed;
    for (const auto& [key, value] : changes) {
        try {
            // Every store keeps only what the settings file could hold.
            (void)nlohmann::json{{key, value.value_or(nullptr)}}.dump();
        } catch (const nlohmann::json::type_error&) {
            throw std::invalid_argument("A setting's key and text must be UTF-8.");
        }
        const nlohmann::json* current = find(key);
        // Skips a change without effect: setting a key to the value it holds, or removing one that
        // is absent. With {"a": 1}, setting "a" to 1 and removing "b" both end here, and nothing
        // is written.
        if (value ? current != nullptr && *current == *value : current == nullptr) continue;
        if (value) {
            updated[key] = *value;
        } else {
            updated.erase(key);
        }
        changed.push_back(key);
    }
    if (changed.empty()) return;
    // Persisting comes before the assignment: if it throws, memory still holds the old values and
    // no signal goes out.
    persist(updated);
    values_ = std::move(updated);
    for (const std::string& key : changed) changed_.emit(key);
}

// Two passes find the differences: the first takes new and altered keys, the second those that
// vanished. From {"a": 1, "b": 2} to {"b": 3, "c": 4}, they yield "b" and "c", then "a". Signals
// follow the assignment, so handlers read the new content.
void DefaultsStore::replaceValues(nlohmann::json values) {
    std::set<std::string> differing;
    for (const auto& [key, value] : values.items()) {
        if (const nlohmann::json* old = find(key); old == nullptr || *old != value) {
            differing.insert(key);
        }
    }
    for (const auto& [key, value] : values_.items()) {
        if (!values.contains(key)) differing.insert(key);
    }
    values_ = std::move(values);
    for (const std::string& key : differing) changed_.emit(key);
}

}  // namespace quelvo
