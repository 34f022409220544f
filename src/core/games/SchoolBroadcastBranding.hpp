#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/JsonReader.hpp"

namespace quelvo {

// What a school wants on the broadcast: its scoreboard name and its logo address.
struct SchoolBroadcastBranding {
    std::optional<std::string> scoreboardName;
    std::optional<std::string> logoUrl;

    // The trimmed scoreboard name, or the fallback unchanged when the name is missing or blank.
    std::string displayName(std::string_view fallback) const;

    // The logo addresses to try, team logo first: trimmed, https (exactly, lower case) with a
    // host and no user name or password; the same address once.
    static std::vector<std::string> logoCandidates(std::optional<std::string_view> team,
                                                   std::optional<std::string_view> school);

    friend bool operator==(const SchoolBroadcastBranding&,
                           const SchoolBroadcastBranding&) = default;
};

// The optional keys "scoreboardName" and "logoUrl".
template <>
struct JsonDecode<SchoolBroadcastBranding> {
    static SchoolBroadcastBranding decode(const JsonNode& node);
};

}  // namespace quelvo
