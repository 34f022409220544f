#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// A store of opaque data items under text keys, behind the vaults of device credentials.
class RelayCredentialStorage {
  public:
    virtual ~RelayCredentialStorage() = default;
    // None when no item exists under the key; a store that cannot answer throws.
    virtual std::optional<std::string> read(const std::string& key) const = 0;
    // Replaces the data of an existing item, else adds one.
    virtual void write(const std::string& key, std::string_view data) const = 0;
    // Removing an absent item is not an error.
    virtual void remove(const std::string& key) const = 0;
};

}  // namespace quelvo
