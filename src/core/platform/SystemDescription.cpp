#include "platform/SystemDescription.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>

namespace quelvo {

std::string SystemDescription::operatingSystem() {
    utsname names{};
    if (uname(&names) != 0) return "";
    return std::string(names.sysname) + " " + names.release + " " + names.version;
}

std::uint64_t SystemDescription::physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string SystemDescription::architecture() {
#if defined(__x86_64__)
    return "Intel";
#elif defined(__aarch64__)
    return "ARM";
#else
    return "other";
#endif
}

std::string SystemDescription::computerName() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return "";
    return name.data();
}

}  // namespace quelvo
