/*
 * Keeps the list of organization scopes, which one is selected and which have a stored credential.
 * The selection is restored from the defaults at construction and saved again whenever it changes.
 * Credentials are looked up only by refreshRemembered; the filtered lists work from its last
 * result, so they stay as they were until it runs again.
 */
#include "model/QuelvoOrganizationDirectory.hpp"

#include <algorithm>

namespace quelvo {

namespace {

// Joins the distinct kinds in sorted order, so the order and number of scopes do not matter. Kinds
// b, a, b give the prefix followed by "a-b"; no scopes give the prefix alone.
std::string preferenceKeyFor(const std::vector<QuelvoOrganizationScope>& scopes) {
    std::set<std::string> kinds;
    for (const QuelvoOrganizationScope& scope : scopes) {
        kinds.emplace(rawValue(scope.binding.kind));
    }
    std::string key(QuelvoOrganizationDirectory::preferencePrefix);
    for (const std::string& kind : kinds) {
        if (kind != *kinds.begin()) key += "-";
        key += kind;
    }
    return key;
}

// A remembered id counts only if its scope is still in the list. Otherwise the first scope is
// taken, or an empty string when there are none.
std::string initialSelection(const std::vector<QuelvoOrganizationScope>& scopes,
                             const std::optional<std::string>& remembered) {
    for (const QuelvoOrganizationScope& scope : scopes) {
        if (scope.id() == remembered) return scope.id();
    }
    return scopes.empty() ? std::string() : scopes.front().id();
}

}  // namespace

// The key and the selection are worked out from the member list, as the parameter has been moved
// from by then. The defaults are kept by pointer and must outlive this object.
QuelvoOrganizationDirectory::QuelvoOrganizationDirectory(
    std::vector<QuelvoOrganizationScope> scopes, const RelayCredentialStorage& storage,
    DefaultsStore& defaults)
    : scopes_(std::move(scopes)),
      vault_(storage),
      defaults_(&defaults),
      preferenceKey_(preferenceKeyFor(scopes_)),
      selectedID_(initialSelection(scopes_, defaults.stringValue(preferenceKey_))) {
    refreshRemembered();
}

bool QuelvoOrganizationDirectory::refreshRemembered() {
    // Starts from the last known set, so a scope whose read throws keeps its earlier answer. With
    // A and B known, A now empty and B failing, the result is B alone and false is returned.
    std::set<std::string> remembered = rememberedIDs_.get();
    bool allRead = true;
    for (const QuelvoOrganizationScope& scope : scopes_) {
        try {
            if (vault_.load(scope.server, scope.binding)) {
                remembered.insert(scope.id());
            } else {
                remembered.erase(scope.id());
            }
        } catch (const std::exception&) {
            allRead = false;
        }
    }
    rememberedIDs_.assign(std::move(remembered));
    return allRead;
}

bool QuelvoOrganizationDirectory::select(const std::string& id, bool locked) {
    const bool known = std::any_of(scopes_.begin(), scopes_.end(),
                                   [&](const auto& scope) { return scope.id() == id; });
    // A refused choice changes neither the selection nor the saved preference.
    if (locked || !known) return false;
    selectedID_.assign(id);
    defaults_->setString(preferenceKey_, id);
    return true;
}

std::optional<QuelvoOrganizationScope> QuelvoOrganizationDirectory::selected() const {
    const auto found = std::find_if(scopes_.begin(), scopes_.end(),
                                    [this](const auto& scope) { return isSelected(scope); });
    if (found == scopes_.end()) return std::nullopt;
    return *found;
}

bool QuelvoOrganizationDirectory::isRemembered(const QuelvoOrganizationScope& scope) const {
    return rememberedIDs_->contains(scope.id());
}

bool QuelvoOrganizationDirectory::isSelected(const QuelvoOrganizationScope& scope) const {
    return scope.id() == selectedID_.get();
}

// Returns copies in the order of the full list.
template <class Keep>
std::vector<QuelvoOrganizationScope> QuelvoOrganizationDirectory::scopesWhere(Keep keep) const {
    std::vector<QuelvoOrganizationScope> kept;
    std::copy_if(scopes_.begin(), scopes_.end(), std::back_inserter(kept), keep);
    return kept;
}

std::vector<QuelvoOrganizationScope> QuelvoOrganizationDirectory::connectedScopes() const {
    return scopesWhere([this](const auto& scope) { return isRemembered(scope); });
}

std::vector<QuelvoOrganizationScope> QuelvoOrganizationDirectory::unconnectedScopes() const {
    return scopesWhere([this](const auto& scope) { return !isRemembered(scope); });
}

// Together with availableScopes this splits the list in two. With A remembered, B selected and C
// neither, A and B are visible and C is available.
std::vector<QuelvoOrganizationScope> QuelvoOrganizationDirectory::visibleScopes() const {
    return scopesWhere(
        [this](const auto& scope) { return isRemembered(scope) || isSelected(scope); });
}

std::vector<QuelvoOrganizationScope> QuelvoOrganizationDirectory::availableScopes() const {
    return scopesWhere(
        [this](const auto& scope) { return !isRemembered(scope) && !isSelected(scope); });
}

}  // namespace quelvo
