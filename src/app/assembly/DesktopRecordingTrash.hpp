#pragma once

#include "model/RecordingTrash.hpp"

namespace quelvo {

// The freedesktop Trash of the user: the home Trash, or the volume's own Trash folder for a
// folder on another file system.
class DesktopRecordingTrash final : public RecordingTrash {
  public:
    void move(const std::filesystem::path& folder) override;
};

}  // namespace quelvo
