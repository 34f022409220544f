#pragma once

#include <string>

#include "base/Uuid.hpp"

namespace quelvo {

// The cloud relay test session a test code resolved to.
struct RelayResolvedSession {
    Uuid sessionID;
    std::string code;
    std::string title;
    std::string inputID;
};

}  // namespace quelvo
