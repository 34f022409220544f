#pragma once

#include <string>

#include "base/Url.hpp"

namespace quelvo {

// Where relay contribution goes: the relay control service and the relay's RTMPS ingest. Only
// valid values exist.
class RelayContributionConfiguration {
  public:
    // `control` must be a plain https origin (else RelayDeviceVaultError, invalidCredential) and
    // `origin` "rtmps://" + lower-case host with a "." + ":" + port 1-65535, at most 300 bytes
    // (else RelayContributionFailure, invalidResponse).
    RelayContributionConfiguration(const Url& control, std::string origin);

    // The normalised control origin; requests append their path to it.
    const Url& control() const { return control_; }
    // The RTMPS origin as given.
    const std::string& origin() const { return origin_; }

  private:
    Url control_;
    std::string origin_;
};

}  // namespace quelvo
