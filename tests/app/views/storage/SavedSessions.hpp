#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "outputs/RecordingManifest.hpp"
#include "peers/PrivateUserFolders.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::storage_test {

inline const SystemTime christmas{std::chrono::seconds(1'798'225'200)};

// A finished recording's manifest with two completed segments.
RecordingManifest wholeManifest(SystemTime createdAt = christmas,
                                const std::string& title = "Eagles vs Hawks");

// A recording root of the test's own, with session folders made on demand, on the file system
// of the Trash it is given.
class SavedSessions {
  public:
    explicit SavedSessions(const std::filesystem::path& base);

    const std::filesystem::path& root() const { return root_.path(); }
    // A whole recording: its manifest and both segment files (1,000 and 200 bytes).
    std::filesystem::path whole(const std::string& name,
                                const RecordingManifest& manifest = wholeManifest());

  private:
    peers::TemporaryFolder root_;
};

using peers::privateDataHome;

}  // namespace quelvo::storage_test
