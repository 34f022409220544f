/*
 * Decodes a session document: the body is parsed with a size limit, the key set is checked, then
 * the values. The result is built only after the last check, so no partly filled session gets out.
 */
#include "relay/RelayResolvedSession.hpp"

#include <array>
#include <set>

#include "base/JsonReader.hpp"
#include "base/Text.hpp"
#include "relay/RelayContributionError.hpp"
#include "relay/RelayContributionGrant.hpp"

namespace quelvo {

namespace {

constexpr std::size_t longestBody = 8192;
// Counted in bytes, so a title with multi-byte characters reaches the limit with fewer than 800
// characters.
constexpr std::size_t longestTitle = 800;

[[noreturn]] void refuse() {
    throw RelayContributionFailure(RelayContributionError::invalidResponse);
}

void require(bool condition) {
    if (!condition) refuse();
}

// Object keys are unique, so an equal count with no unexpected key proves that none is missing.
// With id and role expected, an object of id and name fails on name, and one of id alone on the
// count.
bool hasExactlyKeys(const nlohmann::json& object, const std::set<std::string>& keys) {
    if (!object.is_object() || object.size() != keys.size()) return false;
    for (const auto& [key, value] : object.items()) {
        if (!keys.contains(key)) return false;
    }
    return true;
}

// The reference points into object and is valid only while that lives. A missing key makes at
// throw the JSON library's own exception instead of reaching refuse, so callers check the keys
// first.
const std::string& stringAt(const nlohmann::json& object, const char* key) {
    const nlohmann::json& value = object.at(key);
    require(value.is_string());
    return value.get_ref<const std::string&>();
}

bool isUsableTitle(const std::string& title) {
    return !text::trimmed(title).empty() && title.size() <= longestTitle &&
           !text::containsControlOrFormat(title);
}

std::string programInput(const nlohmann::json& inputs) {
    require(inputs.is_array() && inputs.size() == 1);
    const nlohmann::json& input = inputs.front();
    require(hasExactlyKeys(input, {"id", "role"}));
    require(stringAt(input, "role") == "program");
    const std::string& id = stringAt(input, "id");
    require(RelayContributionGrant::opaque(id));
    return id;
}

}  // namespace

RelayResolvedSession RelayResolvedSession::decode(std::string_view body, const std::string& code) {
    const JsonNode root = parseJson(body, longestBody);
    const nlohmann::json& document = root.value();
    require(hasExactlyKeys(document, {"schemaVersion", "sessionId", "title", "code", "mode",
                                      "score", "watchUrl", "inputs", "routing"}));
    const nlohmann::json& version = document.at("schemaVersion");
    // A JSON 1.0 equals 1 here and passes, while the string "1" does not.
    require(version.is_number() && version == 1);
    require(stringAt(document, "code") == code);
    require(stringAt(document, "mode") == "cloud-relay");
    const std::optional<Uuid> sessionID = Uuid::parse(stringAt(document, "sessionId"));
    require(sessionID.has_value());
    const std::string& title = stringAt(document, "title");
    require(isUsableTitle(title));
    std::string inputID = programInput(document.at("inputs"));
    const std::string& routing = stringAt(document, "routing");
    require(routing == "local-prototype" || routing == "isolated-rehearsal");
    return {*sessionID, code, title, std::move(inputID)};
}

}  // namespace quelvo
