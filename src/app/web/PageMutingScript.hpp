#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// The script run at document start in every frame of a waiting page: it silences every media
// element and audio context, and hides the controls and cursor of the partner kiosk page.
std::string pageMutingScript(std::string_view kioskHost);

}  // namespace quelvo
