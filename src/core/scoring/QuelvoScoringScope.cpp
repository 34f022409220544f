/*
 * Turns the build's configuration into the list of organizations it may score for, and finds the
 * one that owns a loaded game. Reading is all or nothing: the first bad entry or conflict throws,
 * so a caller gets a fully checked list or none. The chosen scope then tells which URLs belong to
 * its service and where its administrators manage devices. A separate helper sorts passing
 * connection failures from all other errors.
 */
#include "scoring/QuelvoScoringScope.hpp"

#include <algorithm>

#include "base/MakerSites.hpp"
#include "base/ServiceOrigin.hpp"
#include "base/Text.hpp"
#include "platform/URLLoadingError.hpp"
#include "relay/QuelvoDeviceApproval.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

constexpr std::size_t maximumScopes = 16;
constexpr std::size_t maximumOrganizationLength = 120;

[[noreturn]] void invalidConfiguration() {
    throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
}

// Trimming serves only the test for a blank name; the 120-character limit counts the name as
// configured, outer spaces included.
bool validOrganization(const std::string& name) {
    return !text::trimmed(name).empty() &&
           text::characterCount(name) <= maximumOrganizationLength &&
           !text::containsControlOrFormat(name);
}

QuelvoScoringScope scopeFrom(const InfoDictionary& entry) {
    std::vector<std::string> keys = entry.keys();
    std::sort(keys.begin(), keys.end());
    // The keys are sorted first, so their order in the configuration does not matter. Comparing
    // whole lists refuses a missing key and an unknown one alike, so a misspelled key cannot go
    // unnoticed.
    if (keys !=
        std::vector<std::string>{"kind", "organization", "resourceID", "scopeID", "server"}) {
        invalidConfiguration();
    }
    const std::optional<std::string> scopeID = entry.string("scopeID");
    const std::optional<std::string> name = entry.string("organization");
    const std::optional<std::string> kind = entry.string("kind");
    const std::optional<Uuid> resource = Uuid::parse(entry.string("resourceID").value_or(""));
    const std::optional<std::string> server = entry.string("server");
    if (!scopeID || !isScoringScopeID(*scopeID) || !name || !validOrganization(*name) ||
        (kind != "schools" && kind != "teams") || !resource || !server) {
        invalidConfiguration();
    }
    const std::optional<Url> url = Url::parse(*server);
    const std::optional<std::string> origin = url ? serviceOrigin(*url) : std::nullopt;
    if (!origin) invalidConfiguration();
    // The normalized origin is stored rather than the configured text, because `accepts`,
    // `conflicts` and equality compare it as plain text.
    return {*scopeID, *name, *kind, *resource, *Url::parse(*origin)};
}

// Two entries clash when they name the same school or team, or when they share a scope ID on one
// server. The same scope ID on two different servers is allowed.
bool conflicts(const QuelvoScoringScope& a, const QuelvoScoringScope& b) {
    return (a.kind == b.kind && a.resourceID == b.resourceID) ||
           (a.server.text() == b.server.text() && a.scopeID == b.scopeID);
}

}  // namespace

std::vector<QuelvoScoringScope> QuelvoScoringScope::read(const InfoDictionary& info) {
    if (info.boolean("QuelvoEmbeddedScoringEnabled") != true) return {};
    // A missing list is valid and means no scopes; a list that is present but of the wrong type
    // throws below.
    if (!info.contains("QuelvoScoringScopes")) return {};
    const auto entries = info.dictionaryArray("QuelvoScoringScopes");
    if (!entries || entries->size() > maximumScopes) invalidConfiguration();
    std::vector<QuelvoScoringScope> scopes;
    for (const InfoDictionary& entry : *entries) {
        QuelvoScoringScope scope = scopeFrom(entry);
        // Comparing with each earlier entry is cheap, as 16 scopes make at most 120 pairs.
        if (std::any_of(scopes.begin(), scopes.end(), [&](const QuelvoScoringScope& before) {
                return conflicts(before, scope);
            })) {
            invalidConfiguration();
        }
        scopes.push_back(std::move(scope));
    }
    return scopes;
}

// A list from `read` has at most one match, because `conflicts` refuses a repeated kind and
// resource. A session without an owner selects nothing.
std::optional<QuelvoScoringScope> QuelvoScoringScope::select(
    const std::vector<QuelvoScoringScope>& scopes, const GameSession& session) {
    const std::optional<GameSession::Owner> owner = session.owner();
    if (!owner) return std::nullopt;
    // Every owner kind other than school is looked up as a team, so a new kind needs a case here.
    const std::string kind = owner->kind == GameSession::Owner::Kind::school ? "schools" : "teams";
    const auto found = std::find_if(scopes.begin(), scopes.end(), [&](const auto& scope) {
        return scope.kind == kind && scope.resourceID == owner->id;
    });
    if (found == scopes.end()) return std::nullopt;
    return *found;
}

bool QuelvoScoringScope::accepts(const Url& url) const {
    // A URL that yields no service origin gives an empty optional, which equals no text and is
    // therefore not accepted.
    return serviceOrigin(url) == server.text();
}

Url QuelvoScoringScope::administratorURL() const {
    if (kind == "schools") {
        return *Url::parse(std::string(makerSites::adminSiteOrigin) + "/quelvo/scoring-devices");
    }
    return *Url::parse(std::string(makerSites::teamsSiteOrigin) + "/t/" + resourceID.lowerText() +
                       "/settings/quelvo-devices");
}

bool QuelvoScoringRecovery::isTemporaryConnection(const std::exception_ptr& error) {
    // An exception that is not a transport error is treated as cancelled, which falls to the
    // default and counts as not temporary.
    switch (urlLoadingError(error).value_or(URLLoadingError::cancelled)) {
        case URLLoadingError::timedOut:
        case URLLoadingError::cannotFindHost:
        case URLLoadingError::cannotConnectToHost:
        case URLLoadingError::networkConnectionLost:
        case URLLoadingError::dnsLookupFailed:
        case URLLoadingError::notConnectedToInternet:
            return true;
        default:
            return false;
    }
}

}  // namespace quelvo
