#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/JsonReader.hpp"

namespace quelvo {

// The organization's policy for the school health reports it receives.
struct QuelvoHealthPolicy {
    bool enabled = false;
    std::int64_t intervalSeconds = 0;
    std::int64_t retentionDays = 0;
    std::optional<std::vector<std::int64_t>> supportedSchemas;
};

template <>
struct JsonDecode<QuelvoHealthPolicy> {
    static QuelvoHealthPolicy decode(const JsonNode& node);
};

}  // namespace quelvo
