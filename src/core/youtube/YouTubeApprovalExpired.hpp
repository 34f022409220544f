#pragma once

#include <stdexcept>
#include <string>

namespace quelvo {

// The approval behind a YouTube control client is missing, refused or no longer valid. A type of
// its own, apart from QuelvoError, so that whoever catches it drops the client, its pending
// request and the event's state.
class YouTubeApprovalExpired : public std::runtime_error {
  public:
    explicit YouTubeApprovalExpired(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

}  // namespace quelvo
