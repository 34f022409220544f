#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sigc++/sigc++.h>
#include <nlohmann/json.hpp>

#include "platform/TypedValue.hpp"

namespace quelvo {

// The user's settings: typed values under text keys. A key holding a value of another type reads
// as absent. Used from its owner's thread only.
class DefaultsStore {
  public:
    virtual ~DefaultsStore() = default;

    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::int64_t> integerValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<StringDictionary> dictionaryValue(const std::string& key) const;
    std::optional<StringArray> stringArrayValue(const std::string& key) const;

    // Each setter replaces whatever the key held. When the store cannot keep the change it throws
    // and the old value stays; a key or text that is not UTF-8 is refused (std::invalid_argument).
    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    // A value that is not finite is refused (std::invalid_argument): JSON cannot hold it.
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setDictionary(const std::string& key, const StringDictionary& value);
    void setStringArray(const std::string& key, const StringArray& value);
    // Removing an absent key changes nothing.
    void remove(const std::string& key);
    // Several Bools and texts kept together in one write of the store, none when each key
    // already holds its value; when the store cannot keep them, every old value stays.
    void setValues(const std::map<std::string, std::variant<bool, std::string>>& values);

    // Emitted with the key after its value changed (not when it was set to the same value).
    sigc::signal<void(const std::string&)>& changed() { return changed_; }

  protected:
    DefaultsStore() = default;

    // Keeps `values` (the whole store) wherever it lives; throws when it cannot.
    virtual void persist(const nlohmann::json& values) = 0;

    const nlohmann::json& values() const { return values_; }
    // Takes `values` as the current content and announces each key whose value differs.
    void replaceValues(nlohmann::json values);

  private:
    using Change = std::pair<std::string, std::optional<nlohmann::json>>;

    void store(const std::string& key, std::optional<nlohmann::json> value);
    void store(const std::vector<Change>& changes);
    const nlohmann::json* find(const std::string& key) const;

    nlohmann::json values_ = nlohmann::json::object();
    sigc::signal<void(const std::string&)> changed_;
};

}  // namespace quelvo
