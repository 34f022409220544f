#pragma once

#include <string>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"

namespace quelvo {

// This device's standing at the organization service. The status request checks the contents
// against its credential.
struct QuelvoOrganizationStatus {
    Uuid deviceId;
    QuelvoOrganizationBinding binding;
    std::vector<QuelvoOrganizationCapability> capabilities;
    // The organization's display name at the service.
    std::string organization;
};

template <>
struct JsonDecode<QuelvoOrganizationStatus> {
    static QuelvoOrganizationStatus decode(const JsonNode& node);
};

}  // namespace quelvo
