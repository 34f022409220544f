#pragma once

#include <string_view>

namespace quelvo {

// Whether a numeric address found by discovery belongs to this computer's local networks: a
// link-local address, or one inside the subnet of one of its interfaces. A rogue advertisement
// must not point pairing or video at a host elsewhere.
bool isLocalNetworkAddress(std::string_view host);

}  // namespace quelvo
