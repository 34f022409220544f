#pragma once

#include <string>
#include <string_view>

#include "base/Uuid.hpp"

namespace quelvo {

// The relay session a five-digit code stands for, with its one program input.
struct RelayResolvedSession {
    Uuid sessionID;
    // The code that was asked for.
    std::string code;
    // As received, untrimmed.
    std::string title;
    std::string inputID;

    // The relay's session document for `code`: exactly its nine members, checked in full.
    // Throws JsonError for a body that is not JSON (a repeated key included) and
    // RelayContributionFailure (invalidResponse) for one that breaks a rule.
    static RelayResolvedSession decode(std::string_view body, const std::string& code);
};

}  // namespace quelvo
