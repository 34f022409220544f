#pragma once

#include <string>

namespace quelvo {

// Texts that name this desktop's own folders.
class PlatformWording {
  public:
    // "Recordings: " with the XDG videos folder's own name and " / Zorvanta Quelvo".
    static std::string recordingsLine();
};

}  // namespace quelvo
