#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// The one table of texts that name the other platform's places and machine, with what this
// desktop shows instead.
class PlatformWording {
  public:
    // `text`, or its wording for this desktop when the table has one.
    static std::string of(std::string_view text);
    // "Recordings: " with the XDG videos folder's own name and " / Zorvanta Quelvo".
    static std::string recordingsLine();
};

}  // namespace quelvo
