#pragma once

#include <filesystem>
#include <string>

#include "peers/TemporaryFolder.hpp"

namespace quelvo::updates_test {

// An Ed25519 key made by the openssl tool when the test starts, signing files with it.
class SigningKey {
  public:
    SigningKey();

    // The raw 32-byte public key as Base64, as Info.json carries it.
    const std::string& publicKey() const { return publicKey_; }
    // The Base64 signature of `bytes`.
    std::string sign(const std::string& bytes) const;

  private:
    peers::TemporaryFolder folder_;
    std::string publicKey_;
};

// Writes an install tree whose program prints its build and its arguments when started.
void writeTree(const std::filesystem::path& root, const std::string& build);
// The gzip tar of the tree's content, as release archives are made.
std::string packTree(const std::filesystem::path& root);
// What `diff -r` finds between the trees (names, kinds and bytes); empty when they are the same.
std::string treeDifference(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quelvo::updates_test
