#pragma once

#include <optional>
#include <string>

#include "cameras/LocalCameraEndpoint.hpp"

namespace quelvo {

// The process-wide registry of paired phone cameras; lookups never fail.
class LocalCameraRegistry {
  public:
    virtual ~LocalCameraRegistry() = default;
    // The endpoint whose identifier is exactly `id`.
    virtual std::optional<LocalCameraEndpoint> endpoint(const std::string& id) const = 0;
};

}  // namespace quelvo
