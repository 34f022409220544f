/*
 * Reads the configured organizations, picks the one a loaded game belongs to and answers questions
 * about it. read is all or nothing: scopeFrom checks one entry at a time, and the first bad or
 * repeated one throws. readOrNone turns that failure into an empty list, on which isConfiguredIn
 * builds. Repeats and selection go by the binding alone, while isConfiguredIn compares name and
 * server as well.
 */
#include "organization/QuelvoOrganizationScope.hpp"

#include <algorithm>

#include "base/ServiceOrigin.hpp"
#include "base/Text.hpp"
#include "organization/OrganizationSettings.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

constexpr std::size_t maximumScopes = 16;

[[noreturn]] void invalidConfiguration() {
    throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
}

// One entry of the list, or a refusal of the whole configuration.
QuelvoOrganizationScope scopeFrom(const InfoDictionary& entry) {
    std::vector<std::string> keys = entry.keys();
    // Sorting makes the order of keys in the configuration irrelevant. The list compared with must
    // itself stay sorted, and a missing or extra key refuses the entry.
    std::sort(keys.begin(), keys.end());
    // The identifier key is "resourceID" here, unlike the "resourceId" of the JSON binding.
    if (keys != std::vector<std::string>{"kind", "organization", "resourceID", "server"}) {
        invalidConfiguration();
    }
    const std::optional<std::string> name = entry.string("organization");
    if (!name || !text::isDisplayText(*name, organization::maximumOrganizationNameLength)) {
        invalidConfiguration();
    }
    const auto kind =
        enumFromRaw<QuelvoOrganizationBinding::Kind>(entry.string("kind").value_or(""));
    const auto resource = Uuid::parse(entry.string("resourceID").value_or(""));
    const auto origin = serviceOrigin(entry.string("server").value_or(""));
    // All three must be present before they are dereferenced below.
    if (!kind || !resource || !origin) invalidConfiguration();

    // The URL is built from the normalised origin, not from the configured text, so accepts can
    // compare plain strings.
    QuelvoOrganizationScope scope{*name, {*kind, *resource}, *Url::parse(*origin)};
    // This one binding gets the built-in name whatever the entry says. The configured name has
    // already been checked by then, so it must still be valid display text.
    if (scope.binding == QuelvoOrganizationBinding{QuelvoOrganizationBinding::Kind::schools,
                                                   organization::fixtureSchoolID}) {
        scope.organization = organization::fixtureSchoolName;
    }
    return scope;
}

std::optional<QuelvoOrganizationScope> firstScopeFor(
    const std::vector<QuelvoOrganizationScope>& scopes, QuelvoOrganizationBinding wanted) {
    const auto found = std::find_if(scopes.begin(), scopes.end(),
                                    [&](const auto& scope) { return scope.binding == wanted; });
    if (found == scopes.end()) return std::nullopt;
    return *found;
}

}  // namespace

std::vector<QuelvoOrganizationScope> QuelvoOrganizationScope::readOrNone(
    const InfoDictionary& info) {
    try {
        return read(info);
    } catch (const RelayPairingSetupFailure&) {
        return {};
    }
}

bool QuelvoOrganizationScope::isConfiguredIn(const InfoDictionary& info) const {
    const std::vector<QuelvoOrganizationScope> scopes = readOrNone(info);
    // Equality includes the name and server, so a scope kept from earlier stops matching when
    // either changes in the configuration, even with the same binding.
    return std::find(scopes.begin(), scopes.end(), *this) != scopes.end();
}

std::vector<QuelvoOrganizationScope> QuelvoOrganizationScope::read(const InfoDictionary& info) {
    // An absent flag counts as off. The list is not looked at in that case, so a malformed one
    // does no harm while the feature is disabled.
    if (info.boolean("QuelvoOrganizationConnectionsEnabled") != true) return {};
    const auto entries = info.dictionaryArray("QuelvoOrganizationScopes");
    // Once enabled, a missing or empty list is an error rather than "no organizations". 1 to 16
    // entries pass and 17 are refused.
    if (!entries || entries->empty() || entries->size() > maximumScopes) invalidConfiguration();

    std::vector<QuelvoOrganizationScope> scopes;
    for (const InfoDictionary& entry : *entries) {
        QuelvoOrganizationScope scope = scopeFrom(entry);
        // One organization once, even on another server.
        if (firstScopeFor(scopes, scope.binding)) invalidConfiguration();
        scopes.push_back(std::move(scope));
    }
    return scopes;
}

std::optional<QuelvoOrganizationScope> QuelvoOrganizationScope::select(
    const std::vector<QuelvoOrganizationScope>& scopes, const GameSession& session) {
    using Kind = QuelvoOrganizationBinding::Kind;
    const std::optional<GameSession::Owner> owner = session.owner();
    if (!owner) return std::nullopt;
    return firstScopeFor(
        scopes,
        {owner->kind == GameSession::Owner::Kind::school ? Kind::schools : Kind::teams, owner->id});
}

std::string QuelvoOrganizationScope::id() const {
    // Leaves out the server and name, yet is unique within a list from read, which refuses
    // repeated bindings.
    return std::string(rawValue(binding.kind)) + ":" + binding.resourceId.upperText();
}

bool QuelvoOrganizationScope::accepts(const Url& url) const {
    // A URL with no usable origin gives an empty optional, which matches no server.
    return serviceOrigin(url) == server.text();
}

Url QuelvoOrganizationScope::administratorURL() const {
    const std::string resource = binding.resourceId.lowerText();
    // Teams carry the identifier in the path, schools in the "school" query item below, both in
    // lower case.
    if (binding.kind == QuelvoOrganizationBinding::Kind::teams) {
        return *Url::parse(std::string(organization::teamsSiteOrigin) + "/t/" + resource +
                           "/settings/quelvo-devices");
    }
    return Url::parse(organization::adminSiteOrigin)
        ->appendingPath("settings")
        .withQueryItems({{"view", "broadcasting"}, {"school", resource}});
}

}  // namespace quelvo
