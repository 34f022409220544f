/*
 * Writes small finished recordings to disk for the storage tests, and registers a GoogleTest
 * environment that sets up the private data home before the first suite starts.
 */
#include "SavedSessions.hpp"

#include <gtest/gtest.h>

namespace quelvo::storage_test {

RecordingManifest wholeManifest(SystemTime createdAt, const std::string& title) {
    // Each call draws a new random identity, so two manifests with the same date and title still
    // differ.
    auto manifest = RecordingManifest::begun(
        createdAt, RecordingManifest::GameIdentity{Uuid::random(), "48213", title, ""});
    // The second segment starts at 60, where the first ends, and lasts 5, so the pair leaves no
    // gap.
    manifest.segments = {{"program-0001.mov", 0, 60, true, std::nullopt},
                         {"program-0002.mov", 60, 5, true, std::nullopt}};
    manifest.state = "complete";
    return manifest;
}

SavedSessions::SavedSessions(const std::filesystem::path& base) : root_(base) {}

std::filesystem::path SavedSessions::whole(const std::string& name,
                                           const RecordingManifest& manifest) {
    std::filesystem::create_directories(root() / name);
    root_.write(name + "/manifest.json", manifest.encoded());
    root_.write(name + "/program-0001.mov", std::string(1000, 'a'));
    root_.write(name + "/program-0002.mov", std::string(200, 'b'));
    return root() / name;
}

namespace {

class PrivateDataHome final : public ::testing::Environment {
  public:
    void SetUp() override { privateDataHome(); }
};

// Registered during static initialization, ahead of RUN_ALL_TESTS. GoogleTest takes ownership of
// the object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new PrivateDataHome);

}  // namespace

}  // namespace quelvo::storage_test
