#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Published.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "platform/DefaultsStore.hpp"

namespace quelvo {

// The organizations offered to the operator: the configured scopes, the selected one
// (remembered per combination of kinds) and those with an approval saved on this device. Sends
// no requests; reads the secret store synchronously on the main executor.
class QuelvoOrganizationDirectory {
  public:
    static constexpr std::string_view preferencePrefix = "QuelvoOrganizationSelection.v1.";

    // `storage` and `defaults` must outlive the directory.
    QuelvoOrganizationDirectory(std::vector<QuelvoOrganizationScope> scopes,
                                const RelayCredentialStorage& storage, DefaultsStore& defaults);

    const std::vector<QuelvoOrganizationScope>& scopes() const { return scopes_; }
    const Published<std::string>& selectedID() const { return selectedID_; }
    const Published<std::set<std::string>>& rememberedIDs() const { return rememberedIDs_; }
    const std::string& preferenceKey() const { return preferenceKey_; }

    // Re-reads which scopes hold a saved approval. A scope whose item cannot be read keeps its
    // membership; returns false when any could not be read.
    bool refreshRemembered();
    // Selects and remembers the scope with `id`, even when it is already selected; false when
    // `locked` or no scope has this id.
    bool select(const std::string& id, bool locked);

    std::optional<QuelvoOrganizationScope> selected() const;
    std::vector<QuelvoOrganizationScope> connectedScopes() const;
    std::vector<QuelvoOrganizationScope> unconnectedScopes() const;
    std::vector<QuelvoOrganizationScope> visibleScopes() const;
    std::vector<QuelvoOrganizationScope> availableScopes() const;

  private:
    template <class Keep>
    std::vector<QuelvoOrganizationScope> scopesWhere(Keep keep) const;
    bool isRemembered(const QuelvoOrganizationScope& scope) const;
    bool isSelected(const QuelvoOrganizationScope& scope) const;

    std::vector<QuelvoOrganizationScope> scopes_;
    QuelvoOrganizationVault vault_;
    DefaultsStore* defaults_;
    std::string preferenceKey_;
    Published<std::string, QuelvoOrganizationDirectory> selectedID_;
    Published<std::set<std::string>, QuelvoOrganizationDirectory> rememberedIDs_;
};

}  // namespace quelvo
