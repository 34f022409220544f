#pragma once

#include <filesystem>
#include <optional>

namespace quelvo::peers {

// A folder made read-only as a drive remounted read-only is: a read-only bind mount of it over
// itself, which stops root as it stops anyone. It needs the mount namespace of its own that the
// tests in CMake's own-mount-namespace list run in (tests/TestMain.cpp); the mount goes with the
// process however it ends. Writable again at `end`, or when the object goes.
class ReadOnlyFolder {
  public:
    // None, with the running test marked skipped for the reason, where the test has no mount
    // namespace of its own; on none the test returns at once.
    static std::optional<ReadOnlyFolder> makeOrSkip(const std::filesystem::path& folder);

    ReadOnlyFolder(ReadOnlyFolder&& other) noexcept;
    ReadOnlyFolder& operator=(ReadOnlyFolder&&) = delete;
    ~ReadOnlyFolder();

    void end();

  private:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path folder_;
};

// Until it goes, the calling thread (and every thread it starts meanwhile, which keep it for
// their lives) is held to files' permission bits as an ordinary user is, root included: the
// capabilities that bypass them are dropped from its effective set, and given back at the end.
class HeldToPermissions {
  public:
    HeldToPermissions();
    ~HeldToPermissions();
    HeldToPermissions(const HeldToPermissions&) = delete;
    HeldToPermissions& operator=(const HeldToPermissions&) = delete;
};

}  // namespace quelvo::peers
