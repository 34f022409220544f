#pragma once

#include <string>
#include <vector>

#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "platform/Task.hpp"
#include "relay/QuelvoDeviceApproval.hpp"
#include "relay/RelayPairingError.hpp"
#include "relay/RelayPairingRecords.hpp"

namespace quelvo {

// The version 2 pairing service as the device pairing model reaches it, on the main executor.
class QuelvoDevicePairingClient {
  public:
    virtual ~QuelvoDevicePairingClient() = default;

    virtual const Url& server() const = 0;
    virtual Task<RelayPairingRequest> begin(std::string name,
                                            std::vector<QuelvoDeviceCapability> capabilities) = 0;
    virtual Task<QuelvoDeviceReply> claim(Secret ticket) = 0;
    virtual Task<QuelvoDeviceReply> check(Secret token) = 0;
};

}  // namespace quelvo
