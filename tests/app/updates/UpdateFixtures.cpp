/*
 * Makes the keys, trees and archives for the updater tests by running openssl, tar and diff as
 * child processes. writeTree() lays out a build, packTree() turns it into archive bytes, and
 * SigningKey signs those with the private key that its constructor left in its own folder.
 */
#include "UpdateFixtures.hpp"

#include <fstream>
#include <stdexcept>

#include "base/ByteEncoding.hpp"
#include "peers/ChildProcess.hpp"

namespace quelvo::updates_test {

namespace {

constexpr std::chrono::seconds toolTimeout{60};

std::string tool(std::vector<std::string> arguments) {
    const peers::ChildOutcome outcome = peers::ChildProcess::run(arguments, toolTimeout);
    if (!outcome.exit.succeeded()) {
        // Throwing stops the setup at the command that failed and carries that command's own error
        // text.
        throw std::runtime_error(arguments.front() + " failed: " + outcome.standardError);
    }
    return outcome.standardOutput;
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

SigningKey::SigningKey() {
    const std::string key = (folder_.path() / "key.pem").string();
    tool({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key});
    const std::string der = (folder_.path() / "public.der").string();
    tool({"openssl", "pkey", "-in", key, "-pubout", "-outform", "DER", "-out", der});
    // For Ed25519 this form has 44 bytes: a 12-byte header, then the 32 bytes of the key.
    const std::string encoded = readAll(der);
    // The raw key is the end of the DER form.
    publicKey_ = base64::encode(asBytes(std::string_view(encoded).substr(encoded.size() - 32)));
}

std::string SigningKey::sign(const std::string& bytes) const {
    // Both file names are fixed, so two calls on the same key must not overlap.
    const std::filesystem::path message = folder_.write("message", bytes);
    const std::string signature = (folder_.path() / "signature").string();
    // Ed25519 signs the message itself and not a digest of it, which is why -rawin is needed.
    tool({"openssl", "pkeyutl", "-sign", "-inkey", (folder_.path() / "key.pem").string(), "-rawin",
          "-in", message.string(), "-out", signature});
    return base64::encode(asBytes(readAll(signature)));
}

void writeTree(const std::filesystem::path& root, const std::string& build) {
    const std::filesystem::path program = root / "bin" / "zorvanta-quelvo";
    writeFile(program, "#!/bin/sh\necho \"build " + build + " $*\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all |
                                              std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec);
    writeFile(root / "share" / "zorvanta-quelvo" / "Info.json",
              "{\"CFBundleVersion\": \"" + build + "\"}\n");
}

std::string packTree(const std::filesystem::path& root) {
    // Lies beside the tree and not in it, so tar does not pack its own output.
    const std::filesystem::path archive = root.string() + ".tar.gz";
    // Packing "." from inside the root keeps the root folder's name out of the entries.
    tool({"tar", "-czf", archive.string(), "-C", root.string(), "."});
    return readAll(archive);
}

std::string treeDifference(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Does not go through tool(): diff also exits with a failure code when the trees differ, which
    // is an answer here and not an error.
    const peers::ChildOutcome outcome = peers::ChildProcess::run(
        {"diff", "-r", "--no-dereference", a.string(), b.string()}, toolTimeout);
    if (outcome.exit.succeeded()) return {};
    // The suffix keeps the result from being empty when diff fails without printing anything.
    return outcome.standardOutput + outcome.standardError + "(diff failed)";
}

}  // namespace quelvo::updates_test
