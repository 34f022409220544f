#pragma once

#include <string>

namespace quelvo {

// Operator texts name places of the desktop; where the system's own sentence names a place that
// only another platform has, it names the Linux place instead. The one table of those names.
namespace linuxPlaces {

// Where a folder is looked at and tidied by hand (the Finder elsewhere).
inline const std::string fileManager = "the file manager";

}  // namespace linuxPlaces

}  // namespace quelvo
