#pragma once

#include <string>
#include <vector>

namespace quelvo {

// The serial adapters that can be chosen: the entries of one folder whose names begin with one
// of the prefixes (USB-serial and USB-modem adapters under /dev by default).
struct SerialDeviceListing {
    std::string folder = "/dev";
    std::vector<std::string> prefixes = {"ttyUSB", "ttyACM"};

    // Full paths in ascending order; nothing when the folder cannot be listed. Reads the folder:
    // call it off the main thread.
    std::vector<std::string> list() const;
};

}  // namespace quelvo
