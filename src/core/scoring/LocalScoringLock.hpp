#pragma once

#include <filesystem>

#include "platform/FileLock.hpp"

namespace quelvo {

// A game's lock file held exclusively, for as long as this lives: a second window of the same
// process is refused like another process. It is never waited for.
class LocalScoringLock {
  public:
    static constexpr const char* cannotLock = "Cannot lock the local scoring file.";
    static constexpr const char* held = "Another Quelvo window is saving this game. Try again.";

    // Opens (creating it owner-only) and locks `file`; throws QuelvoError `cannotLock` or
    // `held`.
    explicit LocalScoringLock(const std::filesystem::path& file);

  private:
    FileLock lock_;
};

}  // namespace quelvo
