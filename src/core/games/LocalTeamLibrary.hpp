#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sigc++/signal.h>

#include "base/ByteEncoding.hpp"
#include "base/Uuid.hpp"
#include "games/LocalTeamProfile.hpp"

namespace quelvo {

// The team profiles the operator keeps on this machine for locally set-up broadcasts: one JSON
// array, read once when the library is made and rewritten whole on every change. A file that
// cannot be read latches `issue` and is never written over. Main thread only.
class LocalTeamLibrary {
  public:
    static constexpr const char* unreadable =
        "Couldn't read saved teams. Existing profiles have not been changed.";
    static constexpr const char* nameNeeded = "Enter a team name before saving.";
    static constexpr const char* libraryFull = "Your library is full. Remove an unused team first.";
    static constexpr const char* fileFull = "The local team library is full.";
    static constexpr const char* logoTooLarge = "Choose a PNG or JPEG logo smaller than 10 MB.";
    static constexpr const char* logoUnreadable = "That file isn't a readable PNG or JPEG logo.";

    static constexpr std::size_t maxTeams = 100;
    static constexpr std::size_t maxCharacters = 160;
    static constexpr std::size_t maxFileBytes = 40'000'000;
    static constexpr std::uintmax_t maxLogoFileBytes = 10'000'000;
    static constexpr int logoSide = 512;
    // A picture declaring more pixels is refused from its header, before it is decoded.
    static constexpr std::uint64_t maxLogoPixels = 50'000'000;

    // "Zorvanta Quelvo/Local Teams/teams.json" in the user's data folder.
    static std::filesystem::path defaultFile();

    // Loads the file at `file`, or the default one; never fails.
    explicit LocalTeamLibrary(std::optional<std::filesystem::path> file = std::nullopt);

    const std::vector<LocalTeamProfile>& teams() const { return teams_; }
    const std::optional<std::string>& issue() const { return issue_; }
    const std::filesystem::path& url() const { return url_; }
    // After every change of `teams`.
    sigc::signal<void()> changed;

    // Stores a new or edited profile (the one with the same identifier); the list stays sorted
    // by name. Throws QuelvoError, or FileError.
    void save(LocalTeamProfile profile);
    // Removes the profile with `id`, if saved. Throws as saving does.
    void remove(const Uuid& id);

    // The PNG, at most 512 pixels on its longer side and turned upright, of a PNG or JPEG file
    // the operator chose. Throws QuelvoError, or FileError.
    static Bytes importLogo(const std::filesystem::path& file);

  private:
    void write(std::vector<LocalTeamProfile> teams);

    std::filesystem::path url_;
    std::vector<LocalTeamProfile> teams_;
    std::optional<std::string> issue_;
};

}  // namespace quelvo
