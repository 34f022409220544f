/*
 * Decides whether a numeric address is link-local or shares a subnet with an interface of this
 * computer. Text is parsed as IPv4, then as IPv6, and compared bytewise with the system's current
 * interface list.
 */
#include "cameras/LocalNetworkAddress.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <string>

namespace quelvo {

namespace {

// Only bits set in the mask count: under a mask byte of 240, 20 and 30 both become 16 and match,
// while 40 becomes 32.
bool sameSubnet(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* mask,
                std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if ((a[i] & mask[i]) != (b[i] & mask[i])) return false;
    return true;
}

const std::uint8_t* bytesOf(const sockaddr* address, int family) {
    if (family == AF_INET)
        return reinterpret_cast<const std::uint8_t*>(
            &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    return reinterpret_cast<const std::uint8_t*>(
        &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
}

bool onAnInterface(const std::uint8_t* candidate, int family, std::size_t size) {
    ifaddrs* list = nullptr;
    // If the interfaces cannot be read, the address counts as not local.
    if (getifaddrs(&list) != 0) return false;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Interfaces may lack an address or a netmask, so both are tested before use.
        if (!entry->ifa_addr || !entry->ifa_netmask || entry->ifa_addr->sa_family != family)
            continue;
        if (sameSubnet(candidate, bytesOf(entry->ifa_addr, family),
                       bytesOf(entry->ifa_netmask, family), size)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isLocalNetworkAddress(std::string_view host) {
    // inet_pton() needs a terminated string, which a string_view does not promise.
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&v4);
        if (bytes[0] == 169 && bytes[1] == 254) return true;
        return onAnInterface(bytes, AF_INET, sizeof v4);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        // The mask keeps the top two bits of the second byte, so 0x80 to 0xBF match.
        if (v6.s6_addr[0] == 0xFE && (v6.s6_addr[1] & 0xC0) == 0x80) return true;
        return onAnInterface(v6.s6_addr, AF_INET6, sizeof v6);
    }
    return false;
}

}  // namespace quelvo
