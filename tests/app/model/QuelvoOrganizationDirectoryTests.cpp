/*
 * Builds directories over a few fixed scopes and checks which one is selected, how the scopes are
 * sorted into lists, and what is written back. The selection is kept in the defaults store under a
 * key made from the scope kinds, while membership comes from the approvals the vault holds in the
 * secret store. Tests therefore fill the defaults or the vault first and build the directory
 * afterwards, or call refreshRemembered when the vault changes later. The last test runs in a
 * process of its own because it locks a keyring.
 */
#include "model/QuelvoOrganizationDirectory.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "organization/OrganizationSettings.hpp"
#include "peers/SecretStoreSession.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using Kind = QuelvoOrganizationBinding::Kind;
using peers::SecretStoreSession;

const std::string server = "https://org.example.test";
const std::string tokenBody = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";

// The parse results are dereferenced unchecked, so the resource must be a well-formed UUID.
QuelvoOrganizationScope scope(Kind kind, const std::string& resource, const std::string& name) {
    return {name, {kind, *Uuid::parse(resource)}, *Url::parse(server)};
}

const QuelvoOrganizationScope northside =
    scope(Kind::schools, "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c", "Northside High");
const QuelvoOrganizationScope eastside =
    scope(Kind::schools, "7b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c", "Eastside High");
const QuelvoOrganizationScope tigers =
    scope(Kind::teams, "8b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c", "Tigers");

// Every scope gets the same device and token; only the server and binding differ, and those are
// what the vault files a credential under.
QuelvoOrganizationCredential credentialOf(const QuelvoOrganizationScope& scope) {
    return QuelvoOrganizationCredential::make(
        scope.server, scope.binding, *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"),
        {QuelvoOrganizationCapability::gamesRead},
        Secret(std::string(organization::deviceTokenPrefix) + tokenBody));
}

// Keeps the order of the scopes, so comparing the result also checks the order of a list.
std::vector<std::string> idsOf(const std::vector<QuelvoOrganizationScope>& scopes) {
    std::vector<std::string> ids;
    for (const auto& each : scopes) ids.push_back(each.id());
    return ids;
}

// Items under a service name of this test and process, so parallel runs never share one.
class QuelvoOrganizationDirectoryTest : public peers::SecretStoreTest {
  protected:
    // Forgets all three scopes whether or not the test saved them, so a test that stops at a
    // failed assertion leaves no item behind either.
    void TearDown() override {
        for (const auto& each : {northside, eastside, tigers}) {
            vault.forget(each.server, each.binding);
        }
    }
    QuelvoOrganizationDirectory directoryOf(std::vector<QuelvoOrganizationScope> scopes) {
        return QuelvoOrganizationDirectory(std::move(scopes), storage, defaults);
    }

    // Declared before the vault, which is built from it; members are initialized in declaration
    // order.
    KeychainRelayCredentialStorage storage{serviceName("directory")};
    QuelvoOrganizationVault vault{storage};
    InMemoryDefaultsStore defaults;
};

TEST_F(QuelvoOrganizationDirectoryTest, WithoutScopesNothingIsOfferedOrSelectable) {
    QuelvoOrganizationDirectory directory = directoryOf({});
    EXPECT_EQ(directory.preferenceKey(), "QuelvoOrganizationSelection.v1.");
    EXPECT_EQ(directory.selectedID().get(), "");
    EXPECT_FALSE(directory.selected());
    EXPECT_TRUE(directory.visibleScopes().empty());
    EXPECT_TRUE(directory.availableScopes().empty());
    EXPECT_TRUE(directory.connectedScopes().empty());
    EXPECT_TRUE(directory.unconnectedScopes().empty());
    // The empty id equals the current selection here, yet selecting it is refused because it names
    // no scope.
    EXPECT_FALSE(directory.select("", false));
    EXPECT_FALSE(directory.select(northside.id(), false));
}

// Neither the order of the scopes nor repeated kinds change the key: two schools around a team
// give schools once, then teams. A selection is thus found again when the same kinds are listed
// differently.
TEST_F(QuelvoOrganizationDirectoryTest, TheKeyNamesTheSortedKinds) {
    EXPECT_EQ(directoryOf({tigers, northside}).preferenceKey(),
              "QuelvoOrganizationSelection.v1.schools-teams");
    EXPECT_EQ(directoryOf({northside, tigers, eastside}).preferenceKey(),
              "QuelvoOrganizationSelection.v1.schools-teams");
    EXPECT_EQ(directoryOf({eastside, northside}).preferenceKey(),
              "QuelvoOrganizationSelection.v1.schools");
    EXPECT_EQ(directoryOf({tigers}).preferenceKey(), "QuelvoOrganizationSelection.v1.teams");
}

TEST_F(QuelvoOrganizationDirectoryTest, TheRememberedSelectionIsUsedOnlyWhenItNamesAScope) {
    const std::string key = "QuelvoOrganizationSelection.v1.schools";
    struct Case {
        std::string label;
        std::optional<std::string> remembered;
        std::string expected;
    };
    // An id contains upper-case letters and is compared exactly, so its lower-case form names no
    // scope and the first scope is used instead.
    std::string lowerCase = eastside.id();
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(), ::tolower);
    const std::vector<Case> cases = {
        {"nothing remembered", std::nullopt, northside.id()},
        {"the second scope", eastside.id(), eastside.id()},
        {"a stale value", "schools:00000000-0000-4000-8000-0000000000FF", northside.id()},
        {"a lower-case id", lowerCase, northside.id()},
    };
    for (const Case& each : cases) {
        // Each row sets or clears the key itself, so no row depends on what the one before it
        // left.
        if (each.remembered) {
            defaults.setString(key, *each.remembered);
        } else {
            defaults.remove(key);
        }
        // Built only after the defaults are prepared, because the remembered value has to be there
        // when the directory is made.
        const QuelvoOrganizationDirectory directory = directoryOf({northside, eastside});
        EXPECT_EQ(directory.selectedID().get(), each.expected) << each.label;
        EXPECT_EQ(directory.selected()->id(), each.expected) << each.label;
        // The stale value stays until a selection replaces it.
        EXPECT_EQ(defaults.stringValue(key), each.remembered) << each.label;
    }
}

TEST_F(QuelvoOrganizationDirectoryTest, SelectingWritesEvenTheSameScopeButNotWhenLocked) {
    QuelvoOrganizationDirectory directory = directoryOf({northside, eastside});
    std::vector<std::string> written;
    defaults.changed().connect([&](const std::string& key) { written.push_back(key); });
    int announced = 0;
    directory.selectedID().changed().connect([&] { ++announced; });

    // Two refusals with different causes: an offered scope while locked, then an unlocked choice
    // of a scope this directory does not have. Neither may announce or write anything.
    EXPECT_FALSE(directory.select(eastside.id(), true));
    EXPECT_FALSE(directory.select(tigers.id(), false));
    EXPECT_EQ(directory.selectedID().get(), northside.id());
    EXPECT_EQ(defaults.stringValue(directory.preferenceKey()), std::nullopt);

    // The first scope is selected already, but only as the fallback, and nothing is stored for it.
    // Choosing it must still write the key; with the eastside choice after it, that makes two
    // writes and two announcements.
    EXPECT_TRUE(directory.select(northside.id(), false));
    EXPECT_EQ(defaults.stringValue(directory.preferenceKey()), northside.id());
    EXPECT_TRUE(directory.select(eastside.id(), false));
    EXPECT_EQ(directory.selectedID().get(), eastside.id());
    EXPECT_EQ(defaults.stringValue(directory.preferenceKey()), eastside.id());
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(written.size(), 2u);

    const QuelvoOrganizationDirectory reopened = directoryOf({northside, eastside});
    EXPECT_EQ(reopened.selectedID().get(), eastside.id());
}

// Northside is selected as the first scope and only eastside has an approval. Visible scopes are
// the selected one and the connected ones, so northside is visible though unconnected; tigers is
// neither and stays available.
TEST_F(QuelvoOrganizationDirectoryTest, SavedApprovalsSortTheScopesIntoTheirLists) {
    vault.save(credentialOf(eastside));
    QuelvoOrganizationDirectory directory = directoryOf({northside, eastside, tigers});
    EXPECT_EQ(directory.rememberedIDs().get(), std::set<std::string>{eastside.id()});
    EXPECT_EQ(idsOf(directory.connectedScopes()), std::vector{eastside.id()});
    EXPECT_EQ(idsOf(directory.unconnectedScopes()), (std::vector{northside.id(), tigers.id()}));
    EXPECT_EQ(idsOf(directory.visibleScopes()), (std::vector{northside.id(), eastside.id()}));
    EXPECT_EQ(idsOf(directory.availableScopes()), std::vector{tigers.id()});

    // One approval is added and another removed without the directory taking part, so the refresh
    // has to both add and drop an id.
    vault.save(credentialOf(tigers));
    vault.forget(eastside.server, eastside.binding);
    EXPECT_TRUE(directory.refreshRemembered());
    EXPECT_EQ(directory.rememberedIDs().get(), std::set<std::string>{tigers.id()});
}

TEST_F(QuelvoOrganizationDirectoryTest, AnItemThatDoesNotReadKeepsItsScopeAsItWas) {
    vault.save(credentialOf(eastside));
    QuelvoOrganizationDirectory directory = directoryOf({northside, eastside});
    ASSERT_EQ(directory.rememberedIDs().get(), std::set<std::string>{eastside.id()});

    const std::string eastKey = QuelvoOrganizationVault::key(server, eastside.binding);
    const std::string northKey = QuelvoOrganizationVault::key(server, northside.binding);
    // Written through the storage, past the vault, so the items exist but hold no credential. One
    // belongs to a remembered scope and one does not: the failed refresh must neither drop the
    // first nor add the second.
    storage.write(eastKey, "not a credential");
    storage.write(northKey, "not a credential");
    EXPECT_FALSE(directory.refreshRemembered());
    EXPECT_EQ(directory.rememberedIDs().get(), std::set<std::string>{eastside.id()});
    // A failed read leaves the item itself in place too.
    EXPECT_EQ(storage.read(eastKey), "not a credential");
}

TEST(QuelvoOrganizationDirectoryDeathTest, ALockedStoreLeavesMembershipAsItWas) {
    // Returns an empty string when every step held, otherwise a text naming the step that did not.
    const auto check = []() -> std::string {
        // A keyring of this process alone, so locking it disturbs no test beside it.
        SecretStoreSession session(SecretStoreSession::Daemons::startOwn);
        const KeychainRelayCredentialStorage storage;
        const QuelvoOrganizationVault vault(storage);
        InMemoryDefaultsStore defaults;
        vault.save(credentialOf(eastside));
        QuelvoOrganizationDirectory directory({northside, eastside}, storage, defaults);
        if (directory.rememberedIDs().get() != std::set<std::string>{eastside.id()}) {
            return "the saved approval was not found";
        }
        session.lockDefaultKeyring();
        if (directory.refreshRemembered()) return "a locked store was reported as read";
        if (directory.rememberedIDs().get() != std::set<std::string>{eastside.id()}) {
            return "a locked store changed membership";
        }
        // A directory made while the store is locked has no earlier membership to keep, so it
        // starts with none instead of guessing.
        QuelvoOrganizationDirectory lockedFromStart({northside, eastside}, storage, defaults);
        if (!lockedFromStart.rememberedIDs()->empty()) return "a locked store added a scope";
        // Forgetting needs an open keyring, so the unlock comes before the cleanup.
        session.unlockDefaultKeyring();
        vault.forget(eastside.server, eastside.binding);
        return "";
    };
    peers::expectInFreshProcess(check);
}

}  // namespace
}  // namespace quelvo
