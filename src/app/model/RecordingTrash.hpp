#pragma once

#include <filesystem>

namespace quelvo {

// Where cleanup puts a session folder: the user's Trash, by a rename that keeps it recoverable.
class RecordingTrash {
  public:
    virtual ~RecordingTrash() = default;
    // Thread-safe: called on workers. Throws with the system's reason when the folder cannot be
    // moved; nothing is removed then.
    virtual void move(const std::filesystem::path& folder) = 0;
};

}  // namespace quelvo
