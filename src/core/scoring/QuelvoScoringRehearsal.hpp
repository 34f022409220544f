#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Uuid.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// A scoring rehearsal of a pilot build: a preview of the scorekeeper page on a host of its own.
struct QuelvoScoringRehearsal {
    // The game rehearsed, the organization it is approved for and the scorekeeper page's host.
    Uuid gameID;
    QuelvoOrganizationScope scope;
    std::string pageHost;

    // Hosts of the scorekeeper previews: this prefix, one or more of [a-z0-9], this domain.
    static constexpr std::string_view previewHostPrefix = "quelvo-score-";
    static constexpr std::string_view previewHostDomain = ".preview.zorvanta.invalid";

    // "QuelvoPrivateScoringPreviewHost", only in the "private-next-pilot" release channel with
    // embedded scoring on and a host of the preview pattern; nothing otherwise.
    static std::optional<std::string> privatePreviewHost(const InfoDictionary& info);
};

}  // namespace quelvo
