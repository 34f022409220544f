/*
 * Keeps this computer's pairing key and the list of remembered phones as two items under one
 * keychain service. All access goes through read and write, which turn KeychainError into the
 * pairing error storage. The list is stored whole as canonical JSON, so remembering a phone means
 * loading, editing and rewriting all of it, and calls must not overlap.
 */
#include "cameras/CameraPairingVault.hpp"

#include <algorithm>

#include "cameras/CameraPairing.hpp"

namespace quelvo {

namespace {

constexpr const char* identityAccount = "identity";
constexpr const char* peersAccount = "peers";
// 32 peers of 60 characters, however long their bytes.
constexpr std::size_t maximumPeersBytes = 1 << 20;

}  // namespace

std::string CameraPairingVault::Peer::id() const {
    return CameraPairing::fingerprint(key);
}

nlohmann::json toJson(const CameraPairingVault::Peer& peer) {
    return {{"key", base64::encode(peer.key)}, {"name", peer.name}};
}

CameraPairingVault::Peer JsonDecode<CameraPairingVault::Peer>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.field("key").base64(), object.required<std::string>("name")};
}

Ed25519PrivateKey CameraPairingVault::identity() const {
    if (const auto stored = read(identityAccount))
        return Ed25519PrivateKey::fromRaw(asBytes(*stored));
    Ed25519PrivateKey key = Ed25519PrivateKey::generate();
    const Bytes raw = key.raw();
    // The new key is saved before it is returned: if saving fails, the call throws and no identity
    // is used that the next call could not find again.
    write(identityAccount, std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    return key;
}

std::vector<CameraPairingVault::Peer> CameraPairingVault::peers() const {
    const auto stored = read(peersAccount);
    if (!stored) return {};
    return decodeJson<std::vector<Peer>>(*stored, maximumPeersBytes);
}

bool CameraPairingVault::isTrusted(ByteView key) const {
    const std::vector<Peer> list = peers();
    return std::any_of(list.begin(), list.end(), [&](const Peer& peer) {
        return std::equal(peer.key.begin(), peer.key.end(), key.begin(), key.end());
    });
}

bool CameraPairingVault::remember(ByteView key, std::string_view name) const {
    if (key.size() != 32) throwPairing(CameraPairingError::invalid);
    std::vector<Peer> list = peers();
    // The phone's old entry goes before the size test. With 32 phones stored, one of them this
    // one, 31 remain and it is added again under its new name; a phone not among the 32 gets
    // false.
    std::erase_if(list, [&](const Peer& peer) {
        return std::equal(peer.key.begin(), peer.key.end(), key.begin(), key.end());
    });
    if (list.size() >= maximumPeers) return false;
    list.push_back({Bytes(key.begin(), key.end()), CameraPairing::cleanName(name)});
    write(peersAccount, CameraPairing::encode(list));
    return true;
}

// Stores an empty list and leaves the identity item alone, so this computer keeps the same public
// key towards phones.
void CameraPairingVault::forgetAll() const {
    write(peersAccount, CameraPairing::encode(std::vector<Peer>{}));
}

std::optional<std::string> CameraPairingVault::read(const std::string& account) const {
    try {
        return keychain_.load(service_, account);
    } catch (const KeychainError&) {
        throwPairing(CameraPairingError::storage);
    }
}

void CameraPairingVault::write(const std::string& account, std::string_view data) const {
    try {
        keychain_.save(service_, account, data);
    } catch (const KeychainError&) {
        throwPairing(CameraPairingError::storage);
    }
}

}  // namespace quelvo
