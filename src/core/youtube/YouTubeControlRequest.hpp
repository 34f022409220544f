#pragma once

#include <string>

#include "base/JsonReader.hpp"
#include "base/Url.hpp"

namespace quelvo {

// A pending per-event approval request: the reply to asking for control of one event.
struct YouTubeControlRequest {
    std::string requestId;
    // Where a school or team administrator approves the request.
    Url approvalURL;

    // The first 8 characters of the request id (all of a shorter one), upper-cased: what the
    // operator compares with the code on the approval page.
    std::string displayCode() const;

    friend bool operator==(const YouTubeControlRequest& a, const YouTubeControlRequest& b) {
        return a.requestId == b.requestId && a.approvalURL.text() == b.approvalURL.text();
    }
};

// Both keys required; "approvalURL" must hold an absolute URL.
template <>
struct JsonDecode<YouTubeControlRequest> {
    static YouTubeControlRequest decode(const JsonNode& node);
};

}  // namespace quelvo
