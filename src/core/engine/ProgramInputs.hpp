#pragma once

#include <string>

#include "media/VideoInputMode.hpp"

namespace quelvo {

// The devices the program starts with; an empty identifier means none.
struct ProgramInputs {
    std::string video;
    std::string audio;
    VideoInputMode videoMode = VideoInputMode::automatic;
    std::string ambient;
    std::string secondaryVideo;
    VideoInputMode secondaryMode = VideoInputMode::automatic;
    std::string thirdVideo;
    VideoInputMode thirdMode = VideoInputMode::automatic;
};

}  // namespace quelvo
